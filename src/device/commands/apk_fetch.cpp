#include "commands/handlers.h"

namespace tarsel::commands {

Json apk_fetch(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
