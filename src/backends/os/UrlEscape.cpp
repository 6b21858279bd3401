#include "backends/os/UrlEscape.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include "backends/lazy/LazyLibrary.h"

namespace engine {

std::string UrlEscape(const std::string& text) {
    if (text.empty()) return {};
    if (!LazyLibrary::Curl().Load()) return {};  // said in the log
    // libcurl ignores the handle here; a null one is documented as fine.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) {
        spdlog::warn("could not escape a text of {} bytes for an address", text.size());
        return {};
    }
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace engine
