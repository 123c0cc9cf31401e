#pragma once
// The verified APK cache: the one folder from which launcher APKs reach a
// TV. apk_fetch downloads a release into it under a name made from its
// SHA-256; installs accept only a path that resolves inside it.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/folders.h"

namespace tarsel {

// The application's cache folder joined with "apk". Throws
// CommandError("unknown path") when the cache folder cannot be resolved.
std::filesystem::path apk_cache_dir(const Folders& folders);

// A checked APK path: the canonical path, or the failure text.
using CachedApk = Result<std::filesystem::path>;

// The path rule alone, without a digest check (what batch provisioning
// needs): the APK and the cache folder are made canonical ("apk missing",
// "apk cache missing") and the APK must lie inside the folder, compared
// component by component ("apk outside the verified cache").
CachedApk cached_apk_path(const std::filesystem::path& apk, const std::filesystem::path& cache_dir);

// The path rule, then the file's SHA-256 against `expected_sha256`: "invalid
// sha256", "io: …" or "checksum mismatch". Touches nothing on disk. On
// success, install the returned canonical path, never the one given.
CachedApk verify_cached_apk(const std::filesystem::path& apk, const std::filesystem::path& cache_dir,
                            std::string_view expected_sha256);

}  // namespace tarsel
