#include "device/downloads/apk_cache.h"

#include <algorithm>
#include <system_error>

#include "core/app_folders.h"
#include "device/downloads/apk_error.h"
#include "device/downloads/sha256.h"

namespace tarsel {

std::filesystem::path apk_cache_dir(const Folders& folders) {
  return require_folder(folders.cache_dir()) / "apk";
}

CachedApk cached_apk_path(const std::filesystem::path& apk, const std::filesystem::path& cache_dir) {
  std::error_code ec;
  std::filesystem::path file = std::filesystem::canonical(apk, ec);
  if (ec) return failure("apk missing");
  std::filesystem::path folder = std::filesystem::canonical(cache_dir, ec);
  if (ec) return failure("apk cache missing");
  // Component by component: "apk2/x.apk" is not inside "apk".
  auto [f_end, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  if (f_end != folder.end()) return failure("apk outside the verified cache");
  return file;
}

CachedApk verify_cached_apk(const std::filesystem::path& apk, const std::filesystem::path& cache_dir,
                            std::string_view expected_sha256) {
  CachedApk r = cached_apk_path(apk, cache_dir);
  if (!r.ok()) return r;
  try {
    sha256_file_matches(r.value(), expected_sha256);
  } catch (const ApkFailure& f) {
    return failure(f.what());
  }
  return r;
}

}  // namespace tarsel
