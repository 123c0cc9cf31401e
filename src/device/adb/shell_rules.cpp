#include "device/adb/shell_rules.h"

#include "core/decimal.h"
#include "core/utf8_text.h"

namespace tarsel {

namespace {

bool acceptable_word(std::string_view w) {
  if (w.empty() || w.front() == '-') return false;
  for (char c : w) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '/' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::uint64_t shell_timeout_for(std::string_view command) {
  auto c = utf8_trim_start(command);
  if (c.starts_with("dumpsys")) return 45;
  if (c.starts_with("pm install") || c.starts_with("pm uninstall") || c.starts_with("pm trim-caches")) return 60;
  return 30;
}

std::string shell_label_for(std::string_view command) {
  std::string valid = is_valid_utf8(command) ? std::string(command) : utf8_lossy(command);
  auto words = utf8_split_ws(valid);
  if (words.empty() || !acceptable_word(words[0])) return "adb";
  std::size_t extra = utf8_trim_start(valid).starts_with("input ") ? 1 : 2;
  std::string label(words[0]);
  for (std::size_t i = 1; i < words.size() && i <= extra; ++i) {
    if (!acceptable_word(words[i])) break;
    label += ' ';
    label += words[i];
  }
  return label;
}

std::uint64_t install_deadline_secs(std::optional<std::uint64_t> apk_size) {
  return 120 + (apk_size ? *apk_size / 524288 : 0);
}

bool is_valid_property_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
  return true;
}

std::uint32_t parse_sdk_level(std::string_view text) { return parse_u32(text).value_or(0); }

}  // namespace tarsel
