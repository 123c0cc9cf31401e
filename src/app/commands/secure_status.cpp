#include "commands/handlers.h"

namespace tarsel::commands {

Json secure_status(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
