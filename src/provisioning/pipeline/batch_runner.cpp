#include "provisioning/pipeline/batch_runner.h"

#include <algorithm>

namespace tarsel {

std::size_t batch_permits(std::uint64_t concurrency) {
  return static_cast<std::size_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(concurrency, 8)));
}

}  // namespace tarsel
