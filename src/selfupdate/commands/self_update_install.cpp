#include "core/args.h"
#include "core/command_error.h"
#include "selfupdate/commands/handlers.h"
#include "selfupdate/self_update_dir.h"

namespace tarsel::commands {

Json self_update_install(CommandContext& ctx) {
  command_arg_string(ctx, "sha256");
  command_arg_u64(ctx, "sizeBytes");
  self_update_dir(ctx.app());
  throw CommandError("unsupported");
}

}  // namespace tarsel::commands
