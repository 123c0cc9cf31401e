#pragma once
// The application's own commands, one per file beside this one; src/commands/
// routes their names here.
#include "core/command_context.h"
#include "core/json.h"

namespace tarsel::commands {

Json platform_info(CommandContext& ctx);
Json app_version(CommandContext& ctx);
Json network_info(CommandContext& ctx);
Json secure_get(CommandContext& ctx);
Json secure_set(CommandContext& ctx);
Json secure_clear(CommandContext& ctx);
Json secure_status(CommandContext& ctx);

}  // namespace tarsel::commands
