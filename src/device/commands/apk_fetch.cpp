#include "device/downloads/apk_fetch.h"
#include "device/commands/handlers.h"

namespace tarsel::commands {

// Downloads a launcher release into the verified APK cache; answers its path.
Json apk_fetch(CommandContext& ctx) { return apk_fetch_with(ctx, DownloadOptions{}); }

}  // namespace tarsel::commands
