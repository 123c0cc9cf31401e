#pragma once
// The origin the window's own pages come from: our scheme, host "localhost".
#include <string_view>

namespace tarsel {

inline constexpr std::string_view kScheme = "tarsel";
inline constexpr std::string_view kOrigin = "tarsel://localhost";
inline constexpr std::string_view kStartUri = "tarsel://localhost/index.html";

// True for a URI of our own origin: "tarsel://localhost/..." exactly.
inline bool is_own_origin_uri(std::string_view uri) {
  constexpr std::string_view prefix = "tarsel://localhost/";
  return uri.substr(0, prefix.size()) == prefix;
}

}  // namespace tarsel
