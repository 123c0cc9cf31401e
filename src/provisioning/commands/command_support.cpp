#include "provisioning/commands/command_support.h"

#include "core/os_error.h"

namespace tarsel {

namespace fs = std::filesystem;

bool is_final_cache_name(const std::string& name) {
  if (name.size() != 68 || !name.ends_with(".apk")) return false;
  for (std::size_t i = 0; i < 64; ++i) {
    char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

fs::path check_cached_apk_path(const fs::path& apk, const fs::path& cache_dir) {
  std::error_code ec;
  fs::path file = fs::canonical(apk, ec);
  if (ec) throw CommandError("apk missing");
  fs::path cache = fs::canonical(cache_dir, ec);
  if (ec) throw CommandError(os_error_text(ec.value()));
  auto f = file.begin();
  for (auto c = cache.begin(); c != cache.end(); ++c, ++f)
    if (f == file.end() || *f != *c) throw CommandError("apk outside the verified cache");
  // Only a finished download is a verified file; "<digest>.apk.part" is not.
  if (f == file.end() || !is_final_cache_name(file.filename().string()))
    throw CommandError("apk outside the verified cache");
  return file;
}

}  // namespace tarsel
