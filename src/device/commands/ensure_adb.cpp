#include "device/commands/handlers.h"
#include "device/platform_tools/platform_tools.h"

namespace tarsel::commands {

// Puts the ADB backend in place: null once adb is ready, else the failure text.
Json ensure_adb(CommandContext& ctx) {
  ensure_platform_tools(ctx.state(), ctx.folders(), pinned_platform_tools());
  return nullptr;
}

}  // namespace tarsel::commands
