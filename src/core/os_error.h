#pragma once
// The words of a failed system call.
#include <string>

namespace tarsel {

// "<the system's message> (os error N)".
std::string os_error_text(int err);

}  // namespace tarsel
