#include "commands/handlers.h"

namespace tarsel::commands {

Json device_owner_retry(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
