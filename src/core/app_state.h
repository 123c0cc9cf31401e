#pragma once
// The one piece of mutable state shared by commands: the slot holding the
// ADB backend once the platform tools are in place.
#include <memory>
#include <shared_mutex>
#include <string>

namespace tarsel {

class AdbBackend;

class AppState {
 public:
  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The backend, or throws CommandError("adb not ready" / "state poisoned").
  // The lock is held only while the reference is copied.
  std::shared_ptr<AdbBackend> adb() const;
  // Same, without throwing: empty when not ready.
  std::shared_ptr<AdbBackend> try_adb() const;
  bool adb_ready() const { return try_adb() != nullptr; }

  // Puts a new backend into the slot. Throws CommandError("state poisoned")
  // instead of silently dropping it when the state is poisoned.
  void store_adb(std::shared_ptr<AdbBackend> backend);

  // A writer that failed while holding the lock poisons the state. C++'s
  // RAII locks make that impossible in practice; tests use this.
  void poison_for_test();

 private:
  mutable std::shared_mutex mu_;
  std::shared_ptr<AdbBackend> adb_;
  bool poisoned_ = false;
};

// The accessor every device command calls once, after reading its arguments.
inline std::shared_ptr<AdbBackend> app_state_adb(const AppState& s) { return s.adb(); }

}  // namespace tarsel
