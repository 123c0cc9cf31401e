#include "core/args.h"
#include "device/adb/adb_backend.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/launcher/launcher_records.h"
#include "provisioning/launcher/launcher_switch.h"

namespace tarsel::commands {

Json launcher_set(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  bool on = command_arg_bool(ctx, "on");
  auto adb = app_state_adb(ctx.state());
  std::filesystem::path records = launcher_records_path(ctx.app());
  return run_tv_job([=] {
    return serialize_action_outcome(on ? launcher_on_action(*adb, serial, records)
                                       : launcher_off_action(*adb, serial, records));
  });
}

}  // namespace tarsel::commands
