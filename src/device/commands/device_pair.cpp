#include "commands/handlers.h"

namespace tarsel::commands {

Json device_pair(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
