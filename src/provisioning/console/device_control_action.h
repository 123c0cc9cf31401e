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
inline constexpr std::array<std::string_view, 4> kDeviceControlNames = {"reboot", "open_app", "force_stop",
                                                                       "clear_cache"};

inline constexpr std::string_view kOpenLauncherApp =
    "am start -W -a android.intent.action.MAIN -n dev.morvane.iptv/dev.morvane.iptv.app.MainActivity";
inline constexpr std::string_view kTrimCaches = "pm trim-caches 999G";

// One adb run; an adb failure ends in its outcome.
ActionOutcome run_device_control(AdbBackend& adb, const std::string& serial, DeviceControl action);

}  // namespace tarsel
