#include "commands/handlers.h"

namespace tarsel::commands {

Json workspace_batch(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
