#pragma once
#include "core/command_context.h"
#include "core/json.h"
#include "device/downloads/verified_download.h"

namespace tarsel {

// apk_fetch with the download's transport settings given (tests set their
// own trust roots; the command passes the defaults).
Json apk_fetch_with(CommandContext& ctx, const DownloadOptions& options);

}  // namespace tarsel
