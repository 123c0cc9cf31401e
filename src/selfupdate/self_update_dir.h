#pragma once
#include <filesystem>

#include "core/command_context.h"

namespace tarsel {

// "self-update" inside the cache folder; throws CommandError("io") when the
// cache folder cannot be resolved.
std::filesystem::path self_update_dir(const AppHandle& app);

}  // namespace tarsel
