#include "commands/handlers.h"
#include "core/args.h"

namespace tarsel::commands {

Json secure_set(CommandContext& ctx) {
  command_arg_string(ctx, "value");
  not_implemented(ctx);
}

}  // namespace tarsel::commands
