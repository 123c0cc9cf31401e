#pragma once
// The console's remote control: fourteen keys and short texts, each sent to
// the TV's input tool as one shell line built from fixed text and, for
// texts, a value that passed the text rule.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "device/action_outcome.h"
#include "device/adb/adb_backend.h"

namespace tarsel {

struct RemoteKeyInfo {
  std::string_view name;     // as the front end sends it
  std::string_view keycode;  // as the TV's input tool takes it
};

inline constexpr auto kRemoteKeys = std::to_array<RemoteKeyInfo>({
    {"up", "KEYCODE_DPAD_UP"},
    {"down", "KEYCODE_DPAD_DOWN"},
    {"left", "KEYCODE_DPAD_LEFT"},
    {"right", "KEYCODE_DPAD_RIGHT"},
    {"ok", "KEYCODE_DPAD_CENTER"},
    {"back", "KEYCODE_BACK"},
    {"home", "KEYCODE_HOME"},
    {"menu", "KEYCODE_MENU"},
    {"volume_up", "KEYCODE_VOLUME_UP"},
    {"volume_down", "KEYCODE_VOLUME_DOWN"},
    {"mute", "KEYCODE_VOLUME_MUTE"},
    {"power", "KEYCODE_POWER"},
    {"channel_up", "KEYCODE_CHANNEL_UP"},
    {"channel_down", "KEYCODE_CHANNEL_DOWN"},
});

// The names in their order, for the named-choice argument reader.
const std::array<std::string_view, kRemoteKeys.size()>& remote_key_names();

// "input keyevent KEYCODE_..." for the key at `index` of kRemoteKeys.
std::string remote_key_command(std::size_t index);

inline constexpr std::size_t kRemoteTextMaxChars = 200;

// The text enclosed in apostrophes with every space as "%s"; none when the
// text is empty, longer than 200 characters, or holds a character outside
// printable ASCII or one of " ' \ `.
std::optional<std::string> input_text_argument(std::string_view text);

// One press: ok whatever the TV printed, or the adb failure's outcome.
ActionOutcome press_remote_key(AdbBackend& adb, const std::string& serial, std::size_t index);
// One text: "invalid_text" without any adb run when the rule refuses it.
ActionOutcome type_remote_text(AdbBackend& adb, const std::string& serial, std::string_view text);

}  // namespace tarsel
