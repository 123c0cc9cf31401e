#pragma once
#include <filesystem>
#include <system_error>

#include "core/command_context.h"

namespace tarsel {

// "self-update" inside the cache folder; throws CommandError("io") when the
// cache folder cannot be resolved.
std::filesystem::path self_update_dir(const AppHandle& app);

// Removes `path` with everything in it, never following a symbolic link: a
// link at `path` is unlinked itself. Whatever vanished meanwhile counts as
// removed. Returns the first other failure.
std::error_code remove_dir_tree_if_present(const std::filesystem::path& path);

}  // namespace tarsel
