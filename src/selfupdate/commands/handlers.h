#pragma once
// The self-update commands, one per file beside this one; src/commands/ routes
// their names here.
#include "core/command_context.h"
#include "core/json.h"

namespace tarsel::commands {

Json self_update_download(CommandContext& ctx);
Json self_update_install(CommandContext& ctx);
Json self_update_cleanup(CommandContext& ctx);

}  // namespace tarsel::commands
