#include "core/os_error.h"

#include "platform/os_error_message.h"

namespace tarsel {

std::string os_error_text(int err) { return os_error_message(err) + " (os error " + std::to_string(err) + ")"; }

}  // namespace tarsel
