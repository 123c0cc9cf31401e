#include "shell/bridge_message.h"

namespace tarsel {

bool json_nesting_within(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::optional<BridgeCall> parse_bridge_call(std::string_view text) {
  if (text.size() > kMaxBridgeMessageBytes || !json_nesting_within(text, kMaxBridgeNesting)) return std::nullopt;
  // JSON text never holds a raw NUL, and the parser would take one for the
  // end of the text and read `{"cmd":"x"}\0...` as a call.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Json msg = Json::parse(text, nullptr, false);
  if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string()) return std::nullopt;
  Json args = msg.contains("args") && !msg["args"].is_null() ? std::move(msg["args"]) : Json::object();
  return BridgeCall{msg["cmd"].get<std::string>(), std::move(args)};
}

std::string bridge_json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace tarsel
