#include "commands/handlers.h"
#include "core/args.h"
#include "provisioning/command_support.h"
#include "provisioning/screenshot.h"

namespace tarsel::commands {

Json device_screenshot(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  return run_tv_job([adb, serial] { return Json(capture_screenshot_base64(*adb, serial)); });
}

}  // namespace tarsel::commands
