#include "core/app_config.h"

#include <stdexcept>

#include "core/decimal.h"

namespace tarsel {

namespace {

// Digits only, without a leading zero (no "+" either).
bool parse_number(std::string_view s, std::uint64_t& out) {
  if (s.empty() || s[0] == '+' || (s.size() > 1 && s[0] == '0')) return false;
  auto v = parse_u64(s);
  if (v) out = *v;
  return v.has_value();
}

bool valid_identifiers(std::string_view s) {
  if (s.empty()) return false;
  std::size_t start = 0;
  while (start <= s.size()) {
    auto dot = s.find('.', start);
    auto part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

}  // namespace

std::string SemVer::text() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) s += "-" + pre;
  if (!build.empty()) s += "+" + build;
  return s;
}

std::uint64_t SemVer::version_code() const { return major * 1000000 + minor * 1000 + patch; }

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(v.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (!valid_identifiers(v.pre)) return std::nullopt;
    text = text.substr(0, dash);
  }
  auto d1 = text.find('.');
  if (d1 == std::string_view::npos) return std::nullopt;
  auto d2 = text.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  if (!parse_number(text.substr(0, d1), v.major) || !parse_number(text.substr(d1 + 1, d2 - d1 - 1), v.minor) ||
      !parse_number(text.substr(d2 + 1), v.patch))
    return std::nullopt;
  return v;
}

std::string base_content_security_policy() {
  // The bridge carries calls as script messages, not fetches, so the policy
  // names no IPC source in connect-src.
  return "default-src 'self'; connect-src 'self' https:; img-src 'self' data:; "
         "style-src 'self' 'unsafe-inline'; font-src 'self' data:";
}

std::string page_content_security_policy(const std::vector<std::string>& script_hashes) {
  std::string s = base_content_security_policy() + "; script-src 'self'";
  for (const auto& h : script_hashes) s += " " + h;
  return s;
}

AppConfig build_app_config() {
  AppConfig c;
  auto v = parse_semver(kAppVersion);
  if (!v) throw std::runtime_error("invalid package version");
  c.version = *v;
  c.windows.push_back(WindowConfig{});
  c.csp = base_content_security_policy();
  return c;
}

}  // namespace tarsel
