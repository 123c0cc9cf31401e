#pragma once
// The device layer's commands, one per file beside this one; src/commands/
// routes their names here.
#include "core/command_context.h"
#include "core/json.h"

namespace tarsel::commands {

Json ensure_adb(CommandContext& ctx);
Json device_list(CommandContext& ctx);
Json apk_fetch(CommandContext& ctx);
Json device_connect(CommandContext& ctx);
Json device_pair(CommandContext& ctx);
Json device_wireless_connect(CommandContext& ctx);
Json device_usb_connect(CommandContext& ctx);
Json device_find_connect_port(CommandContext& ctx);

}  // namespace tarsel::commands
