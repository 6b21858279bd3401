// The address of a remote picture as stored settings or a download bring it,
// normalised by GS::getStringifyURl: any bytes. What comes out has no space
// and no backslash left, names a web scheme, and grows by no more than the
// escapes of its spaces and the scheme put in front.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "app_state/GS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    const std::string out = GS::getStringifyURl(address);
    FUZZ_CHECK(out.find(' ') == std::string::npos);
    FUZZ_CHECK(out.find('\\') == std::string::npos);
    FUZZ_CHECK(out.find("http://") != std::string::npos || out.find("https://") != std::string::npos);
    FUZZ_CHECK(out.size() <= 3 * address.size() + 7);
    return 0;
}
