#include "selfupdate/self_update_dir.h"

#include "core/command_error.h"

namespace tarsel {

std::filesystem::path self_update_dir(const AppHandle& app) {
  auto cache = app.folders->cache_dir();
  if (!cache) throw CommandError("io");
  return *cache / "self-update";
}

}  // namespace tarsel
