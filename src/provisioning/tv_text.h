#pragma once
// Small text primitives for reading what a TV prints: Unicode white-space
// trim, cuts counted in characters, the success and last lines. Lines and
// numbers are the core's (core/text_lines.h, core/decimal.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarsel::tvtext {

// Trims Unicode white space (the White_Space property) from both ends.
std::string_view trim(std::string_view text);
// The first `max_chars` characters (UTF-8 code points) of `text`.
std::string cut_chars(std::string_view text, std::size_t max_chars);
// Trimmed and cut; none when empty after trimming.
std::optional<std::string> trimmed_cut(std::string_view text, std::size_t max_chars);

inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
inline bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// The two detail texts of a step that are present and not empty, first
// before second, joined with " \u00B7 " and cut to 500 characters; none
// when neither is left.
std::optional<std::string> join_detail_parts(const std::optional<std::string>& first,
                                             const std::optional<std::string>& second);

// Some line, trimmed, equals "Success".
bool has_success_line(std::string_view text);
// The last line that is not empty after trimming, trimmed.
std::optional<std::string_view> last_nonempty_line(std::string_view text);

// Every occurrence of `needle` (when not empty) replaced by `with`.
std::string replace_all(std::string_view text, std::string_view needle, std::string_view with);

}  // namespace tarsel::tvtext
