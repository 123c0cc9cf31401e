// The operating system's words for an error number.
#pragma once

#include <string>

namespace tarsel {

// "No such file or directory" for ENOENT.
std::string os_error_message(int error);

}  // namespace tarsel
