#include <unistd.h>

#include "platform/unique_fd.h"

namespace tarsel {

int UniqueFd::reset() {
  if (fd_ < 0) return 0;
  return ::close(std::exchange(fd_, -1));
}

}  // namespace tarsel
