#include "commands/handlers.h"

namespace tarsel::commands {

Json report_save(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
