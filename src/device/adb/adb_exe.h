#pragma once
// AdbExe: the AdbBackend that runs the adb executable at a stored path for
// every operation. It holds nothing else; each operation starts adb anew, so
// any number of calls may run at once.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "device/adb/adb_backend.h"

namespace tarsel {

// The bound on a pairing run: adb pair has no deadline of its own, and a
// silent TV must not hold a thread forever.
inline constexpr std::chrono::seconds kAdbPairDeadline{120};

struct AdbExeLimits {
  std::chrono::seconds pair_deadline = kAdbPairDeadline;
  // The most devices the adb server may hold before a connect is refused;
  // none: adb_device_ceiling of this process's open-file limit.
  std::optional<std::size_t> device_ceiling;
};

std::shared_ptr<AdbBackend> make_adb_exe(std::filesystem::path adb_executable, AdbExeLimits limits = {});

}  // namespace tarsel
