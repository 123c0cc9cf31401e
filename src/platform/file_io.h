#pragma once
// Reading a file in pieces and making writes durable. Failures throw
// std::system_error carrying the errno.
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/unique_fd.h"

namespace tarsel {

// The file opened for reading, closed on exec.
UniqueFd open_for_reading(const std::filesystem::path& file);

// Gives the file these permission bits (retrying an interrupted call).
void set_file_mode(const std::filesystem::path& file, unsigned mode);

// Hands the file's bytes to `chunk` in order, piece by piece (retrying
// interrupted reads).
void read_file_chunks(const std::filesystem::path& file, const std::function<void(std::string_view)>& chunk);

// Flushes what was written through `fd` to the disk.
void sync_file(int fd);

// Flushes the folder's entries (a rename into it, say) to the disk; a
// folder that cannot be opened is left as it is.
void sync_folder(const std::filesystem::path& dir);

}  // namespace tarsel
