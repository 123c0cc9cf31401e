#include "commands/handlers.h"

namespace tarsel::commands {

Json provision_batch(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
