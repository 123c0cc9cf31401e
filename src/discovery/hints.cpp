#include "discovery/hints.h"

#include <array>
#include <utility>
#include <vector>

namespace tarsel {

namespace {

struct BrandRow {
  std::string_view key;
  std::string_view display;
};

constexpr auto kBrands = std::to_array<BrandRow>({
    {"samsung", "Samsung"},
    {"lg", "LG"},
    {"sony", "Sony"},
    {"philips", "Philips"},
    {"tcl", "TCL"},
    {"xiaomi", "Xiaomi"},
    {"mi tv", "Xiaomi"},
    {"sharp", "Sharp"},
    {"hisense", "Hisense"},
    {"polytron", "Polytron"},
    {"coocaa", "Coocaa"},
});

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

bool starts_with_any(const std::vector<std::string>& services, std::initializer_list<std::string_view> prefixes) {
  for (const auto& s : services) {
    for (auto p : prefixes) {
      if (std::string_view(s).starts_with(p)) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> brand_display_name(std::string_view text) {
  std::string lower = ascii_lower(text);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  auto keep = [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == ' '; };
  for (std::size_t i = 0; i <= lower.size(); ++i) {
    if (i == lower.size() || !keep(lower[i])) {
      if (i > start) pieces.emplace_back(lower.data() + start, i - start);
      start = i + 1;
    }
  }
  for (const auto& row : kBrands) {
    for (auto piece : pieces) {
      if (piece.find(row.key) != std::string_view::npos) return std::string(row.display);
    }
  }
  return std::nullopt;
}

bool names_contain(const SurveyCandidate& c, std::string_view word) {
  std::string w = ascii_lower(word);
  for (const auto& n : c.names) {
    if (ascii_lower(n).find(w) != std::string::npos) return true;
  }
  return false;
}

bool brand_contains(const SurveyCandidate& c, std::string_view word) {
  return c.brand && ascii_lower(*c.brand).find(ascii_lower(word)) != std::string::npos;
}

SurveyOs os_hint(const SurveyCandidate& c) {
  if (c.probe_outcome) return SurveyOs::android;
  if (starts_with_any(c.services, {"_googlecast._tcp", "_androidtvremote", "_adb-tls-"})) return SurveyOs::android;
  if (c.android_version) return SurveyOs::android;
  if (starts_with_any(c.services, {"_samsungmsf._tcp"})) return SurveyOs::tizen;
  if (names_contain(c, "samsung") || names_contain(c, "tizen") || brand_contains(c, "samsung")) return SurveyOs::tizen;
  if (names_contain(c, "webos") || names_contain(c, "lge") || brand_contains(c, "lg")) return SurveyOs::webos;
  return SurveyOs::other;
}

}  // namespace tarsel
