#pragma once
// The backend's one way of fetching a file: an HTTPS GET streamed into a
// temporary file in a target folder, checked against an expected size and
// SHA-256, and moved to a name made from the digest only when both match.
//
// For a normalised digest D the body streams into a temporary file of this
// call's own, D + ".apk.part." + six random characters (created exclusively),
// and that very file, once its bytes hashed to D, is renamed to D + ".apk"
// (whatever the content, ZIP archives included). A verified D + ".apk"
// already there is returned without a request. Downloads of the same final
// file are serialised across threads and processes by an flock on
// D + ".apk.lock" (deleted again on release): a second caller waits, then
// finds the first one's verified file. Temporary files of D left by a
// process that died are deleted under that lock.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tarsel {

// Transport settings. The product uses the defaults; tests inject their own
// trust roots and a short stall window.
struct DownloadOptions {
  // Trust roots (PEM) instead of the system's store; verification stays on.
  std::optional<std::filesystem::path> ca_file;
  // A connection that cannot be made within this time fails.
  std::chrono::seconds connect_timeout{30};
  // A transfer slower than low_speed_bytes per second for low_speed_time fails.
  long low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{60};
};

// The final path (folder / D.apk). Throws ApkFailure: HttpsOnly,
// InvalidSha256, Io, DownloadFailed, SizeMismatch, ChecksumMismatch.
// `expected_size` 0 means unknown: only the digest decides. Blocks.
std::filesystem::path download_verified_file(std::string_view url, std::string_view sha256,
                                             const std::filesystem::path& folder, std::uint64_t expected_size,
                                             const DownloadOptions& options = {});

}  // namespace tarsel
