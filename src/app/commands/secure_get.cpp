#include "commands/handlers.h"

namespace tarsel::commands {

Json secure_get(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
