#pragma once
// Removing a folder with everything in it.
#include <filesystem>
#include <system_error>

namespace tarsel {

// Removes `path` with everything in it, never following a symbolic link: a
// link at `path` is unlinked itself. Whatever vanished meanwhile counts as
// removed. Returns the first other failure.
std::error_code remove_dir_tree_if_present(const std::filesystem::path& path);

}  // namespace tarsel
