#pragma once
// The Android platform tools: the adb executable every device command runs,
// kept in the local data folder under "platform-tools/adb" and fetched from a
// pinned, SHA-256-verified archive when missing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "device/downloads/verified_download.h"
#include "platform/folders.h"

namespace tarsel {

// Where the archive comes from and what of it is unpacked.
struct PlatformToolsSource {
  std::string url;
  std::string sha256;
  // The archive's length: the download stops as soon as the body runs past
  // it (0: unknown, only the digest decides).
  std::uint64_t size = 0;
  std::vector<std::string> entries;
};

// The archive pinned for this build's platform, or none when this platform
// has no published build (then only an adb the user placed is used).
std::optional<PlatformToolsSource> pinned_platform_tools();

// The text ensure_adb answers when there is nothing pinned to download.
inline constexpr const char* kNoPinnedPlatformTools = "no platform tools are published for this platform";

// Makes sure a backend is in `state`: returns at once when one is there,
// else uses an existing platform-tools/adb on its presence alone, else
// downloads `source` (verified by its size and SHA-256) and unpacks it. Calls
// are serialised per platform-tools folder, across processes too (an flock
// on platform-tools/adb.lock, deleted on release); a waiting call finds the
// first one's result. Throws CommandError with the failure text.
void ensure_platform_tools(AppState& state, const Folders& folders, const std::optional<PlatformToolsSource>& source,
                           const DownloadOptions& options = {});

}  // namespace tarsel
