#include "provisioning/tv_text.h"

#include <limits>

#include "core/utf8_text.h"

namespace tarsel::tvtext {
namespace {

template <typename T>
std::optional<T> parse_unsigned(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  T v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    T d = static_cast<T>(c - '0');
    if (v > (std::numeric_limits<T>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (nl == std::string_view::npos) {
      if (!line.empty()) out.push_back(line);
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = nl + 1;
  }
  return out;
}

std::string_view trim(std::string_view s) { return utf8_trim(s); }

std::string cut_chars(std::string_view s, std::size_t max_chars) { return std::string(utf8_cut(s, max_chars)); }

std::optional<std::string> trimmed_cut(std::string_view text, std::size_t max_chars) {
  auto t = trim(text);
  if (t.empty()) return std::nullopt;
  return cut_chars(t, max_chars);
}

bool has_success_line(std::string_view text) {
  for (auto line : split_lines(text))
    if (trim(line) == "Success") return true;
  return false;
}

std::optional<std::string_view> last_nonempty_line(std::string_view text) {
  std::optional<std::string_view> last;
  for (auto line : split_lines(text)) {
    auto t = trim(line);
    if (!t.empty()) last = t;
  }
  return last;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_unsigned<std::uint32_t>(text); }
std::optional<std::uint64_t> parse_u64(std::string_view text) { return parse_unsigned<std::uint64_t>(text); }

std::string replace_all(std::string_view text, std::string_view needle, std::string_view with) {
  if (needle.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(needle, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(with);
    pos = hit + needle.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::optional<std::string> join_detail_parts(const std::optional<std::string>& first,
                                             const std::optional<std::string>& second) {
  std::string joined;
  for (const auto* part : {&first, &second}) {
    if (!*part || (*part)->empty()) continue;
    if (!joined.empty()) joined += " \xC2\xB7 ";
    joined += **part;
  }
  if (joined.empty()) return std::nullopt;
  return cut_chars(joined, 500);
}

}  // namespace tarsel::tvtext
