#pragma once
#include <string>
#include <string_view>

#include "core/json.h"

namespace tarsel {

// Events travel from the backend to every listening web view. The shell
// queues them on the same FIFO as answers, so a command's events always
// reach the page before its answer. Callable from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Returns false when the event could not be delivered.
  virtual bool emit(std::string_view name, const Json& payload) = 0;
};

// Letters, digits and "-", "/", ":", "_", and not empty.
bool is_valid_event_name(std::string_view name);

}  // namespace tarsel
