#pragma once
// Lines of a program's output.
#include <string_view>
#include <vector>

namespace tarsel {

// Lines split at line feeds, a carriage return just before one dropped; a
// last line without a line feed counts, nothing follows a final line feed.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tarsel
