#pragma once
// The console's control actions on one TV: restart it, open the launcher
// app, stop the launcher app, trim the app caches.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/action_outcome.h"
#include "device/adb/adb_backend.h"

namespace tarsel {

enum class DeviceControl : std::uint8_t { reboot = 0, open_app = 1, force_stop = 2, clear_cache = 3 };

// "reboot", "open_app", "force_stop", "clear_cache", in this order.
inline constexpr auto kDeviceControlNames =
    std::to_array<std::string_view>({"reboot", "open_app", "force_stop", "clear_cache"});
static_assert(kDeviceControlNames.size() == static_cast<std::size_t>(DeviceControl::clear_cache) + 1);

inline constexpr std::string_view kOpenLauncherApp =
    "am start -W -a android.intent.action.MAIN -n dev.morvane.iptv/dev.morvane.iptv.app.MainActivity";
inline constexpr std::string_view kTrimCaches = "pm trim-caches 999G";

// One adb run; an adb failure ends in its outcome.
ActionOutcome run_device_control(AdbBackend& adb, const std::string& serial, DeviceControl action);

}  // namespace tarsel
