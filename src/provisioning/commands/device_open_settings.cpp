#include "core/args.h"
#include "device/action_outcome.h"
#include "device/adb/adb_backend.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/launcher/launcher_constants.h"
#include "provisioning/tv_text.h"

namespace tarsel::commands {

Json device_open_settings(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  return run_tv_job([adb, serial] {
    ActionOutcome outcome;
    try {
      std::string out = adb->adb_shell_auto(serial, std::string(launcher::kOpenSettings));
      bool refused = tvtext::contains(out, "Error") || tvtext::contains(out, "Exception") ||
                     tvtext::contains(out, "unable to resolve");
      outcome = refused ? action_outcome_fail(serial, "settings_unavailable") : action_outcome_ok(serial);
    } catch (const AdbFailure& f) {
      outcome = action_outcome_from_adb_error(serial, f.error());
    }
    return serialize_action_outcome(outcome);
  });
}

}  // namespace tarsel::commands
