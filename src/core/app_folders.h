#pragma once
// The application's managed folders and the one way a command demands one.
#include <filesystem>
#include <optional>

#include "platform/folders.h"

namespace tarsel {

// The platform's folders, named after the application's identifier.
const Folders& app_folders();

// The folder, or throws CommandError("unknown path").
std::filesystem::path require_folder(const std::optional<std::filesystem::path>& dir);

}  // namespace tarsel
