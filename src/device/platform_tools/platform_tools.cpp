#include "device/platform_tools/platform_tools.h"

#include <system_error>

#include "core/app_folders.h"
#include "core/blocking_pool.h"
#include "core/command_error.h"
#include "device/adb/adb_exe.h"
#include "device/downloads/apk_error.h"
#include "device/platform_tools/extract.h"
#include "platform/files.h"

namespace tarsel {

namespace {

// Platform tools revision 37.0.1, one archive per platform. The archive's top
// folder is "platform-tools/" on every platform.
constexpr const char* kAdbEntry = "platform-tools/adb";
#if defined(__APPLE__)
constexpr const char* kArchiveUrl = "https://dl.google.com/android/repository/platform-tools_r37.0.1-darwin.zip";
// The macOS archive's SHA-256 is not pinned yet: without it nothing is
// downloaded.
constexpr const char* kArchiveSha256 = nullptr;
constexpr std::uint64_t kArchiveSize = 0;
#elif defined(__linux__) && defined(__x86_64__)
constexpr const char* kArchiveUrl = "https://dl.google.com/android/repository/platform-tools_r37.0.1-linux.zip";
constexpr const char* kArchiveSha256 = "d230f13842f60f782a8645f9c813f8f845bf36089ea7289f28c48f17979313f1";
constexpr std::uint64_t kArchiveSize = 9'054'187;
#else
constexpr const char* kArchiveUrl = nullptr;
constexpr const char* kArchiveSha256 = nullptr;
constexpr std::uint64_t kArchiveSize = 0;
#endif

}  // namespace

std::optional<PlatformToolsSource> pinned_platform_tools() {
  if (!kArchiveUrl || !kArchiveSha256) return std::nullopt;
  return PlatformToolsSource{kArchiveUrl, kArchiveSha256, kArchiveSize, {kAdbEntry}};
}

void ensure_platform_tools(AppState& state, const Folders& folders, const std::optional<PlatformToolsSource>& source,
                           const DownloadOptions& options) {
  if (state.try_adb()) return;
  const std::filesystem::path tools = require_folder(folders.local_data_dir()) / "platform-tools";
  const std::filesystem::path adb = tools / "adb";

  // One download and unpack per folder at a time, across threads and
  // processes; a caller that waited finds the backend (or the executable)
  // the first one left.
  std::error_code ec;
  std::filesystem::create_directories(tools, ec);
  if (ec) throw CommandError(apk_error_display(ApkError::io(ec)));
  std::optional<FileLock> one_in_flight;
  try {
    one_in_flight.emplace(tools / "adb.lock", true);
  } catch (const std::system_error& e) {
    throw CommandError(apk_error_display(ApkError::io(e.code())));
  }
  if (state.try_adb()) return;

  // Presence alone counts: an existing file is never examined or replaced.
  if (!std::filesystem::exists(std::filesystem::status(adb, ec))) {
    if (!source) throw CommandError(kNoPinnedPlatformTools);
    std::filesystem::path archive;
    try {
      archive = download_verified_file(source->url, source->sha256, tools, source->size, options);
    } catch (const ApkFailure& f) {
      throw CommandError(f.what());
    }
    // Unpacked copies left by a process that died while holding the lock.
    remove_files_starting_with(tools, "adb.part");
    run_blocking([&] { return value_or_throw(extract_platform_tools_adb(archive, tools, source->entries)); });
  }
  state.store_adb(make_adb_exe(adb));
}

}  // namespace tarsel
