#include "core/app_folders.h"

#include <string>

#include "core/app_config.h"
#include "core/command_error.h"

namespace tarsel {

const Folders& app_folders() {
  static const std::unique_ptr<Folders> folders = make_system_folders(std::string(kAppIdentifier));
  return *folders;
}

std::filesystem::path require_folder(const std::optional<std::filesystem::path>& dir) {
  if (!dir) throw CommandError("unknown path");
  return *dir;
}

}  // namespace tarsel
