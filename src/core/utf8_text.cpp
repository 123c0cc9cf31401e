#include "core/utf8_text.h"

#include <algorithm>

namespace tarsel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at s[i], or the length of the
// maximal invalid prefix as a negative number.
int sequence_length(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  int len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < len; ++k) {
    if (i + k >= s.size()) return -k;
    auto c = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return -k;
  }
  return len;
}

// Decodes the code point at s[i] of valid UTF-8; sets n to its length.
char32_t decode_at(std::string_view s, std::size_t i, int& n) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    n = 1;
    return b;
  }
  n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  if (i + n > s.size()) n = static_cast<int>(s.size() - i);  // never past the end, even on stray bytes
  char32_t c = b & (0xFF >> (n + 1));
  for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    int n = sequence_length(bytes, i);
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append(kReplacement);
      i += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    int n = sequence_length(bytes, i);
    if (n < 0) return false;
    i += n;
  }
  return true;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view utf8_trim_start(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    int n;
    if (!is_unicode_space(decode_at(text, begin, n))) break;
    begin += n;
  }
  return text.substr(std::min(begin, text.size()));
}

std::string_view utf8_trim(std::string_view text) {
  text = utf8_trim_start(text);
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    int n;
    if (!is_unicode_space(decode_at(text, start, n))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string_view utf8_cut(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0, chars = 0;
  while (i < text.size() && chars < max_chars) {
    int n;
    decode_at(text, i, n);
    i += n;
    ++chars;
  }
  return text.substr(0, std::min(i, text.size()));
}

std::string utf8_trim_cut(std::string_view text, std::size_t max_chars) {
  return std::string(utf8_cut(utf8_trim(text), max_chars));
}

std::vector<std::string_view> utf8_split_ws(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0, word = std::string_view::npos;
  while (i < text.size()) {
    int n;
    bool space = is_unicode_space(decode_at(text, i, n));
    if (space && word != std::string_view::npos) {
      words.push_back(text.substr(word, i - word));
      word = std::string_view::npos;
    } else if (!space && word == std::string_view::npos) {
      word = i;
    }
    i += n;
  }
  if (word != std::string_view::npos) words.push_back(text.substr(word));
  return words;
}

}  // namespace tarsel
