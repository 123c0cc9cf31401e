#pragma once
// The provisioning commands, one per file beside this one; src/commands/
// routes their names here.
#include "core/command_context.h"
#include "core/json.h"

namespace tarsel::commands {

Json device_props(CommandContext& ctx);
Json device_precheck(CommandContext& ctx);
Json device_open_settings(CommandContext& ctx);
Json device_owner_retry(CommandContext& ctx);
Json provision_batch(CommandContext& ctx);
Json workspace_batch(CommandContext& ctx);
Json app_install(CommandContext& ctx);
Json app_uninstall(CommandContext& ctx);
Json launcher_set(CommandContext& ctx);
Json device_details(CommandContext& ctx);
Json device_overview(CommandContext& ctx);
Json device_control(CommandContext& ctx);
Json device_screenshot(CommandContext& ctx);
Json remote_key(CommandContext& ctx);
Json remote_text(CommandContext& ctx);
Json report_save(CommandContext& ctx);

}  // namespace tarsel::commands
