#include "commands/handlers.h"

namespace tarsel::commands {

Json remote_text(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
