#pragma once
// Small UTF-8 helpers for text from adb, TVs and the system.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarsel {

// Decodes bytes as UTF-8, replacing each maximal invalid subsequence with
// one U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// Unicode White_Space (ASCII tab..CR, space, NEL, NBSP, U+1680, U+2000-200A,
// U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_unicode_space(char32_t c);
// Trims Unicode white space at both ends (the text must be valid UTF-8).
std::string_view utf8_trim(std::string_view text);
// Trims Unicode white space at the start only.
std::string_view utf8_trim_start(std::string_view text);
// The first `max_chars` code points of valid UTF-8 text.
std::string_view utf8_cut(std::string_view text, std::size_t max_chars);
// Trimmed, then cut.
std::string utf8_trim_cut(std::string_view text, std::size_t max_chars);
// Splits valid UTF-8 at runs of Unicode white space; no empty words.
std::vector<std::string_view> utf8_split_ws(std::string_view text);

}  // namespace tarsel
