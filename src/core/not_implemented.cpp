// Lives in the core library, which every layer links, so a layer's stub links
// on its own.
#include "commands/handlers.h"
#include "core/command_error.h"

namespace tarsel::commands {

void not_implemented(const CommandContext& ctx) { throw CommandError("not implemented yet: " + ctx.command()); }

}  // namespace tarsel::commands
