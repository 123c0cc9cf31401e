#include "commands/handlers.h"

namespace tarsel::commands {

Json app_uninstall(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
