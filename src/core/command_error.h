#pragma once
#include <stdexcept>
#include <string>

namespace tarsel {

// Thrown by a command (or a helper it calls) to answer the call with an
// error string. The text is exactly what the front end receives, whole:
// what() is a C string that a NUL would cut, so it is only for logs.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(std::string text) : std::runtime_error(text), text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tarsel
