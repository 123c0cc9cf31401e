// libFuzzer target for the reading of bridge messages, over nesting, size
// and encodings. The first byte says how the rest becomes a message: as it
// is, inside a call's args, or wrapped in as many arrays or objects as the
// next two bytes say (up to 65,535 deep, far past what -max_len allows).
// Whatever is read as a call is within the limits, and its parts print and
// read back to themselves.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/bridge_message.h"

namespace {

std::string repeat(const std::string& piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

std::string message_of(const std::uint8_t* data, std::size_t size) {
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t depth = size >= 3 ? (std::size_t{data[1]} << 8 | data[2]) : 0;
  std::string inner = size >= 3 ? rest.substr(2) : rest;
  switch (data[0] % 4) {
    case 0: return rest;
    case 1: return R"({"cmd":"device_list","args":)" + rest + "}";
    case 2: return R"({"cmd":"device_list","args":)" + repeat("[", depth) + inner + repeat("]", depth) + "}";
    default: return R"({"cmd":"device_list","args":)" + repeat(R"({"a":)", depth) + inner + repeat("}", depth) + "}";
  }
}

void check_round_trip(const tarsel::Json& value) {
  if (tarsel::Json::parse(tarsel::bridge_json_text(value)) != value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarsel;
  if (size == 0) return 0;
  const std::string text = message_of(data, size);
  auto call = parse_bridge_call(text);
  if (!call) return 0;
  if (text.size() > kMaxBridgeMessageBytes || !json_nesting_within(text, kMaxBridgeNesting)) std::abort();
  check_round_trip(tarsel::Json(call->command));
  check_round_trip(call->args);
  return 0;
}
