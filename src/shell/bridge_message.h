#pragma once
// A message from the page, read into a call (`{"cmd": NAME, "args": {...}}`
// as JSON text). The text is bounded before anything is built from it: a
// message past the size limit, or with arrays and objects nested past the
// depth limit, is no call (its parse, copies and printing all recurse, so a
// deep enough one would overflow the UI thread's stack).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tarsel {

inline constexpr std::size_t kMaxBridgeMessageBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxBridgeNesting = 64;

// One call as the page sent it.
struct BridgeCall {
  std::string command;
  Json args;  // an empty object when the page sent none or null
};

// True when no array or object in the JSON text nests deeper than
// max_depth; brackets inside strings do not count.
bool json_nesting_within(std::string_view text, std::size_t max_depth);

// The call in a message from the page; nothing when the text is not a call
// or is past the limits.
std::optional<BridgeCall> parse_bridge_call(std::string_view text);

// A value as JSON text for the page: on one line, every character kept
// (control characters escaped), text that is not UTF-8 mended.
std::string bridge_json_text(const Json& value);

}  // namespace tarsel
