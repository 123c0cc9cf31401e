#include "shell/single_instance.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/files.h"

namespace tarsel {

void claim_single_instance(const std::optional<std::filesystem::path>& data_dir) {
  if (!data_dir) return;
  try {
    std::filesystem::create_directories(*data_dir);
    // Held until the process ends.
    static std::unique_ptr<FileLock> held = FileLock::try_lock(*data_dir / kInstanceLockName);
    if (held) return;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot lock the data folder %s: %s\n", data_dir->c_str(), e.what());
    return;
  }
  std::fprintf(stderr, "%s\n", kAlreadyRunningMessage);
  std::fflush(stderr);
  _exit(kAlreadyRunningStatus);
}

}  // namespace tarsel
