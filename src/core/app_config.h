#pragma once
// The application's compiled-in configuration: identity, version, the one
// window and the content security policy of the pages it serves.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_version.h"

namespace tarsel {

inline constexpr std::string_view kProductName = "Tarsel Installer";
inline constexpr std::string_view kAppIdentifier = "dev.morvane.tarselinstaller";
inline constexpr std::string_view kExecutableName = "tarsel-installer";
inline constexpr std::string_view kAppDescription =
    "Tarsel Installer: provisions hotel Android TVs with the Tarsel IPTV launcher";

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // without the "-"
  std::string build;  // without the "+"

  std::string text() const;            // "1.2.3-beta.1+build.5"
  std::uint64_t version_code() const;  // major*1e6 + minor*1e3 + patch
};

// Parses a semantic version; nothing when the text is not one.
std::optional<SemVer> parse_semver(std::string_view text);

struct WindowConfig {
  std::string label = "main";
  std::string content = "index.html";
  std::string title = std::string(kProductName);
  int width = 1100, height = 760;
  int min_width = 360, min_height = 600;
  bool resizable = true, maximizable = true, minimizable = true, closable = true, decorated = true;
  bool visible = true, focused = true, centered = false;
};

struct AppConfig {
  std::string product_name = std::string(kProductName);
  std::string identifier = std::string(kAppIdentifier);
  SemVer version;
  std::vector<WindowConfig> windows;
  std::string csp;  // the base policy, without script-src
};

// Builds the configuration (parses the version; throws on a bad one).
AppConfig build_app_config();

// The base policy: five directives joined by "; ".
std::string base_content_security_policy();
// The policy sent with an HTML page: the base plus script-src 'self' and one
// hash per embedded script ('sha256-...').
std::string page_content_security_policy(const std::vector<std::string>& script_hashes);

}  // namespace tarsel
