#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/console/remote_input.h"

namespace tarsel::commands {

Json remote_key(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  std::size_t key = command_arg_choice(ctx, "key", remote_key_names());
  auto adb = app_state_adb(ctx.state());
  return run_tv_job([adb, serial, key] { return serialize_action_outcome(press_remote_key(*adb, serial, key)); });
}

}  // namespace tarsel::commands
