// The private broker the network tests start: it listens on loopback only, two
// of them never share a port, and a stopped one comes back on its own port.
#include <gtest/gtest.h>

#include "support/MosquittoBroker.h"

namespace {

using testsupport::MosquittoBroker;

bool Connects(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

TEST(MosquittoBrokerTest, TwoBrokersOwnPortsAndARestartKeepsItsPort) {
    ASSERT_TRUE(MosquittoBroker::Installed()) << "scripts/install-deps installs mosquitto";
    MosquittoBroker a, b;
    ASSERT_TRUE(a.Start()) << a.Log();
    ASSERT_TRUE(b.Start()) << b.Log();
    EXPECT_NE(a.Port(), b.Port());
    EXPECT_TRUE(Connects(a.Port()));

    const int port = a.Port();
    a.Stop();
    EXPECT_FALSE(a.Running());
    EXPECT_FALSE(Connects(port));
    ASSERT_TRUE(a.Start()) << a.Log();
    EXPECT_EQ(a.Port(), port);
    EXPECT_TRUE(Connects(port));
    EXPECT_TRUE(Connects(b.Port()));
}

}  // namespace
