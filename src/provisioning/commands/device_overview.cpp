#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/console/device_overview_read.h"
#include "provisioning/launcher/launcher_records.h"

namespace tarsel::commands {

Json device_overview(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  std::filesystem::path records = launcher_records_path(ctx.app());
  return run_tv_job(
      [adb, serial, records] { return serialize_device_overview(read_device_overview(*adb, serial, records)); });
}

}  // namespace tarsel::commands
