#pragma once
// The routine inside which multicast DNS work (the connect-port search, the
// network survey) is awaited. On this platform it only runs the work: no
// lock, no waiting for anything else, the result handed back unchanged.
#include <utility>

#include "core/command_context.h"

namespace tarsel {

template <typename Work>
decltype(auto) with_multicast(const AppHandle& /*app*/, Work&& work) {
  return std::forward<Work>(work)();
}

}  // namespace tarsel
