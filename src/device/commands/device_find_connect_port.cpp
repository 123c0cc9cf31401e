#include "commands/handlers.h"

namespace tarsel::commands {

Json device_find_connect_port(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
