#include "app/commands/handlers.h"
#include "core/app_config.h"

namespace tarsel::commands {

Json app_version(CommandContext&) {
  static const SemVer version = build_app_config().version;
  Json j = Json::object();
  j["versionName"] = version.text();
  j["versionCode"] = version.version_code();
  return j;
}

}  // namespace tarsel::commands
