#include "commands/handlers.h"

namespace tarsel::commands {

Json remote_key(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
