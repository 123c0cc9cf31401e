#pragma once
// Unsigned decimal numbers as programs print them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarsel {

// An optional leading "+", then one or more ASCII digits and nothing else,
// within the type's range.
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);

}  // namespace tarsel
