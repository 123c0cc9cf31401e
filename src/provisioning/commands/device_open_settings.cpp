#include "commands/handlers.h"

namespace tarsel::commands {

Json device_open_settings(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
