#include "commands/handlers.h"

namespace tarsel::commands {

Json survey_scan(CommandContext& ctx) {
  not_implemented(ctx);
}

}  // namespace tarsel::commands
