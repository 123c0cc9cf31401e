#include "app/commands/handlers.h"

namespace tarsel::commands {

// Which platform, which connection features, whether adb is ready.
Json platform_info(CommandContext& ctx) {
  Json j = Json::object();
  j["platform"] = "linux";
  j["usb"] = true;
  j["phoneUsb"] = false;
  j["adbReady"] = ctx.state().adb_ready();
  return j;
}

}  // namespace tarsel::commands
