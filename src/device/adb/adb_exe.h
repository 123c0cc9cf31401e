#pragma once
// AdbExe: the AdbBackend that runs the adb executable at a stored path for
// every operation. It holds nothing else; each operation starts adb anew, so
// any number of calls may run at once.
#include <filesystem>
#include <memory>

#include "device/adb/adb_backend.h"

namespace tarsel {

std::shared_ptr<AdbBackend> make_adb_exe(std::filesystem::path adb_executable);

}  // namespace tarsel
