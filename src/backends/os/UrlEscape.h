#pragma once
// Percent-encoding of a text for use in a web or mailto address (libcurl's):
// everything but letters, digits and "-._~" becomes %XX, a space %20.
#include <string>

namespace engine {

std::string UrlEscape(const std::string& text);

}  // namespace engine
