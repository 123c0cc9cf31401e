#include "device/downloads/apk_cache.h"

#include <algorithm>
#include <system_error>

#include "core/app_folders.h"
#include "device/downloads/apk_error.h"
#include "device/downloads/sha256.h"

namespace tarsel {

std::filesystem::path apk_cache_dir(const Folders& folders) { return require_folder(folders.cache_dir()) / "apk"; }

bool is_final_cache_name(const std::string& name) {
  if (name.size() != 68 || !name.ends_with(".apk")) return false;
  return std::all_of(name.begin(), name.begin() + 64,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result<std::filesystem::path, CachedApkPathError> cached_apk_path(const std::filesystem::path& apk,
                                                                  const std::filesystem::path& cache_dir,
                                                                  CacheEntry entry) {
  std::error_code ec;
  std::filesystem::path file = std::filesystem::canonical(apk, ec);
  if (ec) return CachedApkPathError{"apk missing", {}};
  std::filesystem::path folder = std::filesystem::canonical(cache_dir, ec);
  if (ec) return CachedApkPathError{"apk cache missing", ec};
  const CachedApkPathError outside{"apk outside the verified cache", {}};
  // Component by component: "apk2/x.apk" is not inside "apk".
  auto [f_end, in_file] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  if (f_end != folder.end()) return outside;
  if (entry == CacheEntry::final_download && (in_file == file.end() || !is_final_cache_name(file.filename().string())))
    return outside;
  return file;
}

CachedApk verify_cached_apk(const std::filesystem::path& apk, const std::filesystem::path& cache_dir,
                            std::string_view expected_sha256) {
  auto r = cached_apk_path(apk, cache_dir);
  if (!r) return failure(r.reason());
  try {
    sha256_file_matches(r.value(), expected_sha256);
  } catch (const ApkFailure& f) {
    return failure(f.what());
  }
  return std::move(r).value();
}

}  // namespace tarsel
