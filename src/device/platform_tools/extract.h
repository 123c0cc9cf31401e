#pragma once
// Unpacking executables from the verified platform-tools archive (libzip).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tarsel {

// The unpacked path, or the failure text.
using ExtractResult = Result<std::filesystem::path>;

// Unpacks each named entry (found by exact name) into `folder` under the
// name's last "/" component, with mode 0755, through a temporary file of its
// own (that component + ".part." + six random characters) that is renamed
// into place only once the CRC-32 matched at the end of the data ("Invalid
// checksum") and is deleted on any failure. An entry that inflates beyond
// 64 MiB is refused ("<name> inflates beyond 64 MiB"). The archive is
// deleted whatever happens. The result is folder / "adb", or the
// first failure's plain text (the system's or the archive reader's words).
ExtractResult extract_platform_tools_adb(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                         const std::vector<std::string>& entries);

}  // namespace tarsel
