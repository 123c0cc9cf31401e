#include "core/args.h"
#include "device/adb/adb_backend.h"
#include "device/downloads/apk_cache.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/launcher/launcher_app.h"

namespace tarsel::commands {

Json app_install(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  std::filesystem::path apk = command_arg_path(ctx, "apkPath");
  std::string sha256 = command_arg_string(ctx, "sha256");
  std::uint64_t version_code = command_arg_u64(ctx, "versionCode");
  auto adb = app_state_adb(ctx.state());
  std::filesystem::path cache = apk_cache_dir(ctx.folders());
  return run_tv_job([=] {
    std::filesystem::path checked = value_or_throw(verify_cached_apk(apk, cache, sha256));
    return serialize_action_outcome(install_action(*adb, serial, checked, version_code));
  });
}

}  // namespace tarsel::commands
