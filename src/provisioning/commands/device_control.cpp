#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/console/device_control_action.h"

namespace tarsel::commands {

Json device_control(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto action = static_cast<DeviceControl>(command_arg_choice(ctx, "action", kDeviceControlNames));
  auto adb = app_state_adb(ctx.state());
  return run_tv_job(
      [adb, serial, action] { return serialize_action_outcome(run_device_control(*adb, serial, action)); });
}

}  // namespace tarsel::commands
