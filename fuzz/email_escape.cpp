// A text put into the feedback e-mail's link (its subject or body), escaped by
// Settings::MyEscapeURL: any bytes. What comes out holds only unreserved
// characters and %XX escapes (upper-case hex, never of an unreserved byte, so
// there is one spelling for each text and never a "+"), decodes back to the
// very bytes that went in, and makes a mailto: link the game will open whose
// query still splits into exactly its subject and body.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "backends/os/AppServices.h"
#include "shell/Settings.h"

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int UpperHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string out = Settings::MyEscapeURL(text);

    std::string decoded;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (Unreserved(c)) {
            decoded += static_cast<char>(c);
            continue;
        }
        FUZZ_CHECK(c == '%' && i + 2 < out.size());
        const int high = UpperHexValue(out[i + 1]), low = UpperHexValue(out[i + 2]);
        FUZZ_CHECK(high >= 0 && low >= 0);
        const unsigned char byte = static_cast<unsigned char>(high * 16 + low);
        FUZZ_CHECK(!Unreserved(byte));
        decoded += static_cast<char>(byte);
        i += 2;
    }
    FUZZ_CHECK(decoded == text);

    const std::string query = "?subject=" + out + "&body=" + out;
    const std::string link = "mailto:" + Settings::SupportEmail + query;
    if (link.size() <= 8192) FUZZ_CHECK(engine::AppServices::IsOpenableURL(link));
    size_t separators = 0;
    for (char c : query) separators += c == '?' || c == '&' || c == '=' || c == '#';
    FUZZ_CHECK(separators == 4);
    return 0;
}
