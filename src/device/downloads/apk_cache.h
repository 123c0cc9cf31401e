#pragma once
// The verified APK cache: the one folder from which launcher APKs reach a
// TV. apk_fetch downloads a release into it under a name made from its
// SHA-256; installs accept only a path that resolves inside it.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/folders.h"
#include "platform/result.h"

namespace tarsel {

// The application's cache folder joined with "apk". Throws
// CommandError("unknown path") when the cache folder cannot be resolved.
std::filesystem::path apk_cache_dir(const Folders& folders);

// A checked APK path: the canonical path, or the failure text.
using CachedApk = Result<std::filesystem::path>;

// "<64 lower-case hex digits>.apk": the name of a finished download.
bool is_final_cache_name(const std::string& file_name);

// What the path rule asks of the file's name.
enum class CacheEntry {
  any_name,        // any file inside the folder (the digest check follows)
  final_download,  // a finished download only: "<digest>.apk", never "<digest>.apk.part"
};

// Why a path fails the rule: the text, and the system's error when the cache
// folder could not be made canonical (the batch answers that error's words).
struct CachedApkPathError {
  std::string reason;
  std::error_code cache_error;
};

// The one path rule of every caller: the APK and the cache folder are made
// canonical ("apk missing", "apk cache missing") and the APK must lie inside
// the folder, compared component by component, and have a name that
// `entry` accepts ("apk outside the verified cache"). Reads no file.
Result<std::filesystem::path, CachedApkPathError> cached_apk_path(const std::filesystem::path& apk,
                                                                  const std::filesystem::path& cache_dir,
                                                                  CacheEntry entry = CacheEntry::any_name);

// The path rule, then the file's SHA-256 against `expected_sha256`: "invalid
// sha256", "io: …" or "checksum mismatch". Touches nothing on disk. On
// success, install the returned canonical path, never the one given.
CachedApk verify_cached_apk(const std::filesystem::path& apk, const std::filesystem::path& cache_dir,
                            std::string_view expected_sha256);

}  // namespace tarsel
