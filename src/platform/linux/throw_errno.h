// The one way the Linux files turn a failed call's errno into an exception.
#pragma once

#include <system_error>

namespace tarsel {

[[noreturn]] inline void throw_errno(int err) { throw std::system_error(err, std::generic_category()); }

}  // namespace tarsel
