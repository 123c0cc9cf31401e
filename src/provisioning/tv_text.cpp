#include "provisioning/tv_text.h"

#include <limits>

namespace tarsel::tvtext {
namespace {

// Decodes one UTF-8 sequence at `i`; returns its length (1 for a broken byte).
std::size_t seq_len(std::string_view s, std::size_t i, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) n = 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
  if (cp) {
    if (n == 1) {
      *cp = c < 0x80 ? c : 0xFFFD;
    } else {
      char32_t v = c & (0x7F >> n);
      for (std::size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      *cp = v;
    }
  }
  return n;
}

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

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

std::string_view trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    char32_t cp;
    std::size_t n = seq_len(s, b, &cp);
    if (!is_space(cp)) break;
    b += n;
  }
  std::size_t e = s.size();
  while (e > b) {
    // Step back to the start of the last sequence.
    std::size_t p = e - 1;
    while (p > b && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80 && e - p < 4) --p;
    char32_t cp;
    std::size_t n = seq_len(s, p, &cp);
    if (p + n != e) {  // broken sequence: treat the last byte alone
      p = e - 1;
      cp = 0xFFFD;
    }
    if (!is_space(cp)) break;
    e = p;
  }
  return s.substr(b, e - b);
}

std::string cut_chars(std::string_view s, std::size_t max_chars) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < max_chars) {
    i += seq_len(s, i, nullptr);
    ++count;
  }
  return std::string(s.substr(0, i));
}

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

}  // namespace tarsel::tvtext
