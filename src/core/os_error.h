#pragma once
// The words of a failed system call.
#include <string>

namespace tarsel {

// "<the system's message> (os error N)": os_error_message
// (platform/os_error_message.h), the one text of an error number, with it.
std::string os_error_text(int err);

}  // namespace tarsel
