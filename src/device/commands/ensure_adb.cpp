#include "commands/handlers.h"

namespace tarsel::commands {

Json ensure_adb(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
