#pragma once
// The limits this process runs under, which the programs it starts inherit.
#include <cstdint>

namespace tarsel {

// The soft limit on open files (RLIMIT_NOFILE); UINT64_MAX when unlimited
// or unreadable.
std::uint64_t open_file_limit();

}  // namespace tarsel
