#include "core/args.h"
#include "core/command_error.h"
#include "selfupdate/commands/handlers.h"

namespace tarsel::commands {

// This platform does not update itself: the arguments are read, then refused.
Json self_update_download(CommandContext& ctx) {
  command_arg_string(ctx, "url");
  command_arg_string(ctx, "sha256");
  command_arg_u64(ctx, "sizeBytes");
  throw CommandError("unsupported");
}

}  // namespace tarsel::commands
