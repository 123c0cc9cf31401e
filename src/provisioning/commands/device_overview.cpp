#include "commands/handlers.h"

namespace tarsel::commands {

Json device_overview(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
