#include "provisioning/console/remote_input.h"

namespace tarsel {
namespace {

bool allowed_in_text(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x20 && u <= 0x7E && c != '"' && c != '\'' && c != '\\' && c != '`';
}

// Runs one input line; what the TV prints is not examined.
ActionOutcome run_input(AdbBackend& adb, const std::string& serial, const std::string& command) {
  try {
    adb.adb_shell_auto(serial, command);
    return action_outcome_ok(serial);
  } catch (const AdbFailure& f) {
    return action_outcome_from_adb_error(serial, f.error());
  }
}

}  // namespace

const std::array<std::string_view, kRemoteKeys.size()>& remote_key_names() {
  static const auto names = [] {
    std::array<std::string_view, kRemoteKeys.size()> out{};
    for (std::size_t i = 0; i < kRemoteKeys.size(); ++i) out[i] = kRemoteKeys[i].name;
    return out;
  }();
  return names;
}

std::string remote_key_command(std::size_t index) {
  return "input keyevent " + std::string(kRemoteKeys.at(index).keycode);
}

std::optional<std::string> input_text_argument(std::string_view text) {
  // Every allowed character is one byte, so bytes count characters here.
  if (text.empty() || text.size() > kRemoteTextMaxChars) return std::nullopt;
  std::string out = "'";
  for (char c : text) {
    if (!allowed_in_text(c)) return std::nullopt;
    if (c == ' ')
      out += "%s";
    else
      out += c;
  }
  out += '\'';
  return out;
}

ActionOutcome press_remote_key(AdbBackend& adb, const std::string& serial, std::size_t index) {
  return run_input(adb, serial, remote_key_command(index));
}

ActionOutcome type_remote_text(AdbBackend& adb, const std::string& serial, std::string_view text) {
  auto arg = input_text_argument(text);
  if (!arg) return action_outcome_fail(serial, "invalid_text");
  return run_input(adb, serial, "input text " + *arg);
}

}  // namespace tarsel
