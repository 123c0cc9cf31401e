#include "provisioning/console/device_control_action.h"

#include "provisioning/launcher/launcher_constants.h"
#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

// Any text printed by a command that normally prints nothing is a warning.
ActionOutcome quiet_or_warn(const std::string& serial, std::string_view output) {
  if (tvtext::trim(output).empty()) return action_outcome_ok(serial);
  return action_outcome_with_detail(action_outcome_warn(serial, "unknown"), output);
}

}  // namespace

ActionOutcome run_device_control(AdbBackend& adb, const std::string& serial, DeviceControl action) {
  try {
    switch (action) {
      case DeviceControl::reboot: adb.adb_reboot(serial); return action_outcome_ok(serial);
      case DeviceControl::open_app: {
        std::string out = adb.adb_shell_auto(serial, std::string(kOpenLauncherApp));
        if (tvtext::contains(out, "Error") || tvtext::contains(out, "Exception"))
          return action_outcome_with_detail(action_outcome_fail(serial, "launch_failed"), out);
        return action_outcome_ok(serial);
      }
      case DeviceControl::force_stop:
        return quiet_or_warn(serial, adb.adb_shell_auto(serial, std::string(launcher::kForceStop)));
      case DeviceControl::clear_cache:
        return quiet_or_warn(serial, adb.adb_shell_auto(serial, std::string(kTrimCaches)));
    }
  } catch (const AdbFailure& f) {
    return action_outcome_from_adb_error(serial, f.error());
  }
  return action_outcome_fail(serial, "unknown");
}

}  // namespace tarsel
