#include "commands/handlers.h"

namespace tarsel::commands {

Json launcher_set(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
