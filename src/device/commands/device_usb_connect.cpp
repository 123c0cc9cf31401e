#include "device/commands/handlers.h"

#include "core/args.h"
#include "core/command_error.h"

namespace tarsel::commands {

// USB connection flows are not offered on this platform; the arguments are
// still checked so a malformed call answers as every other command does.
Json device_usb_connect(CommandContext& ctx) {
  (void)command_arg_opt_u64(ctx, "waitSecs");
  throw CommandError("unsupported");
}

}  // namespace tarsel::commands
