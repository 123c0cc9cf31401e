#include "device/downloads/apk_fetch.h"

#include "core/args.h"
#include "core/command_error.h"
#include "core/utf8_text.h"
#include "device/downloads/apk_cache.h"
#include "device/downloads/apk_error.h"

namespace tarsel {

Json apk_fetch_with(CommandContext& ctx, const DownloadOptions& options) {
  const std::string url = command_arg_string(ctx, "url");
  const std::string sha256 = command_arg_string(ctx, "sha256");
  const std::uint64_t size = command_arg_u64(ctx, "size");
  (void)command_arg_string(ctx, "version");  // validated, not used

  const std::filesystem::path folder = apk_cache_dir(ctx.folders());
  try {
    return utf8_lossy(download_verified_file(url, sha256, folder, size, options).string());
  } catch (const ApkFailure& f) {
    throw CommandError(f.what());
  }
}

}  // namespace tarsel
