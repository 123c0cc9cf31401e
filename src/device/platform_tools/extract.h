#pragma once
// Unpacking executables from the verified platform-tools archive (libzip).
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace tarsel {

// The unpacked path, or the failure text.
using ExtractResult = Result<std::filesystem::path>;

// Unpacks each named entry (found by exact name) into `folder` under the
// name's last "/" component, through that name + ".part", with mode 0755.
// The CRC-32 is checked at the end of the data ("Invalid checksum"). The
// archive is deleted whatever happens. The result is folder / "adb", or the
// first failure's plain text (the system's or the archive reader's words).
ExtractResult extract_platform_tools_adb(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                         const std::vector<std::string>& entries);

}  // namespace tarsel
