#include "commands/handlers.h"

namespace tarsel::commands {

Json app_install(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
