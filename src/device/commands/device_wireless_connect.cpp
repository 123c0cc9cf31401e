#include "commands/handlers.h"

namespace tarsel::commands {

Json device_wireless_connect(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
