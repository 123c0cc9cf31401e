#include "core/app_state.h"

#include <mutex>

#include "core/command_error.h"

namespace tarsel {

std::shared_ptr<AdbBackend> AppState::adb() const {
  std::shared_lock lock(mu_);
  if (poisoned_) throw CommandError("state poisoned");
  if (!adb_) throw CommandError("adb not ready");
  return adb_;
}

std::shared_ptr<AdbBackend> AppState::try_adb() const {
  std::shared_lock lock(mu_);
  if (poisoned_) return nullptr;
  return adb_;
}

void AppState::store_adb(std::shared_ptr<AdbBackend> backend) {
  std::shared_ptr<AdbBackend> previous;
  {
    std::unique_lock lock(mu_);
    if (poisoned_) throw CommandError("state poisoned");
    previous = std::move(adb_);
    adb_ = std::move(backend);
  }
  // `previous` is released outside the lock; holders keep it alive.
}

void AppState::poison_for_test() {
  std::unique_lock lock(mu_);
  poisoned_ = true;
}

}  // namespace tarsel
