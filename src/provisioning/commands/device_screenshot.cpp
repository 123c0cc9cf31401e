#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/console/screenshot.h"

namespace tarsel::commands {

Json device_screenshot(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  return run_tv_job([adb, serial] { return Json(capture_screenshot_base64(*adb, serial)); });
}

}  // namespace tarsel::commands
