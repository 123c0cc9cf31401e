#pragma once
#include <stdexcept>
#include <string>

namespace tarsel {

// Thrown by a command (or a helper it calls) to answer the call with an
// error string. The text is exactly what the front end receives.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(std::string text) : std::runtime_error(std::move(text)) {}
  std::string text() const { return what(); }
};

}  // namespace tarsel
