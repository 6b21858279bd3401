// The two files that hold this device's ids, as any bytes: the machine id
// (or the game's own device-id beside the preferences, when there is no
// machine id) and the messaging token. An id is always a 64-digit hash, read
// twice the same; a token file gives its token only when it is one, else
// nothing (and the game makes a fresh one).
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "backends/os/AppServices.h"
#include "sdk/analytics/LocalAnalytics.h"

namespace {

bool IsHex64(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-device-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    return folder;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string machineId = Folder() + "/machine-id";
    const std::string deviceId = Folder() + "/device-id";
    const char* files[] = {machineId.c_str()};
    auto folder = [] { return Folder(); };

    // As the machine id, and (with none) as the game's own device id.
    Write(machineId, bytes);
    const std::string first = engine::detail::DeviceIdFrom(files, 1, folder);
    FUZZ_CHECK(IsHex64(first));
    FUZZ_CHECK(engine::detail::DeviceIdFrom(files, 1, folder) == first);
    std::filesystem::remove(machineId);
    Write(deviceId, bytes);
    const std::string own = engine::detail::DeviceIdFrom(files, 1, folder);
    FUZZ_CHECK(IsHex64(own));
    FUZZ_CHECK(engine::detail::DeviceIdFrom(files, 1, folder) == own);  // a fresh one is kept

    const std::string token = engine::LocalAnalytics::TokenFromFile(bytes);
    FUZZ_CHECK(token.empty() || (IsHex64(token) && bytes.compare(0, 64, token) == 0));
    return 0;
}
