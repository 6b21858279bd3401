// Every test process gets folders of its own for preferences, cache and logs,
// so no test reads or writes the user's real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "backends/os/MqttClient.h"
#include "backends/os/WebClient.h"

namespace {

struct IsolatedFolders {
    IsolatedFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "carrom-test-XXXXXX").string();
        if (char* dir = mkdtemp(pattern.data())) {
            root = dir;
            for (const char* var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                setenv(var, (root + "/" + var).c_str(), 1);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Tests talk to servers they start on the loopback interface, never beyond.
        engine::WebClient::SetLoopbackOnly(true);
        engine::MqttClient::SetLoopbackOnly(true);
    }
    ~IsolatedFolders() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

const IsolatedFolders g_folders;

}  // namespace
