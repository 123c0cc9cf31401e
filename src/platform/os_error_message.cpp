#include "platform/os_error_message.h"

#include <system_error>

namespace tarsel {

std::string os_error_message(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace tarsel
