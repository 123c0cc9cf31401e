#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/console/remote_input.h"

namespace tarsel::commands {

Json remote_text(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  std::string text = command_arg_string(ctx, "text");
  auto adb = app_state_adb(ctx.state());
  return run_tv_job([adb, serial, text] { return serialize_action_outcome(type_remote_text(*adb, serial, text)); });
}

}  // namespace tarsel::commands
