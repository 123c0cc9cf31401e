#pragma once
// AdbExe: the AdbBackend that runs the adb executable at a stored path for
// every operation. It holds nothing else; each operation starts adb anew, so
// any number of calls may run at once.
#include <chrono>
#include <filesystem>
#include <memory>

#include "device/adb/adb_backend.h"

namespace tarsel {

std::shared_ptr<AdbBackend> make_adb_exe(std::filesystem::path adb_executable);

// The bound on a pairing run: adb pair has no deadline of its own, and a
// silent TV must not hold a thread forever.
inline constexpr std::chrono::seconds kAdbPairDeadline{120};

// As make_adb_exe, with another pairing bound (tests).
std::shared_ptr<AdbBackend> make_adb_exe_with_pair_deadline(std::filesystem::path adb_executable,
                                                            std::chrono::seconds pair_deadline);

}  // namespace tarsel
