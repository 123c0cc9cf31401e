#include "core/args.h"
#include "device/adb/adb_backend.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/launcher/launcher_app.h"
#include "provisioning/launcher/launcher_records.h"

namespace tarsel::commands {

Json app_uninstall(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  std::filesystem::path records = launcher_records_path(ctx.app());
  return run_tv_job([=] { return serialize_action_outcome(uninstall_action(*adb, serial, records)); });
}

}  // namespace tarsel::commands
