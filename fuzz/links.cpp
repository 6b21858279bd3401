// Links the game may be asked to open (a stored address, a store link): any
// bytes. Only a clean http(s) address with a host, a mailto: address, or a
// store link with a plain package id is ever openable, and the store link
// only ever becomes the store's own page.
#include <cctype>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "backends/os/AppServices.h"

namespace {

const std::string kStorePage = "https://store.example/app/";

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    engine::AppServices::SetStoreWebPrefix(kStorePage);
    if (engine::AppServices::IsOpenableURL(url)) {
        for (unsigned char c : url) FUZZ_CHECK(c > 0x20 && c < 0x7f);
        FUZZ_CHECK(StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
                   StartsWithNoCase(url, "mailto:") || StartsWithNoCase(url, "market://details?id="));
        FUZZ_CHECK(url.size() <= 8192);
    }
    const std::string store = engine::detail::RewriteMarketLink(url, kStorePage);
    if (!store.empty()) {
        FUZZ_CHECK(store.compare(0, kStorePage.size(), kStorePage) == 0 && store.size() > kStorePage.size());
        for (size_t i = kStorePage.size(); i < store.size(); ++i)
            FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(store[i])) || store[i] == '.' ||
                       store[i] == '_');
    }
    return 0;
}
