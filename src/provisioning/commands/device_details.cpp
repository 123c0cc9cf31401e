#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/console/device_details_read.h"

namespace tarsel::commands {

Json device_details(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  return run_tv_job([adb, serial] { return serialize_device_details(read_device_details(*adb, serial)); });
}

}  // namespace tarsel::commands
