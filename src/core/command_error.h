#pragma once
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/result.h"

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

// The value, or CommandError carrying the reason.
template <typename T>
T value_or_throw(Result<T> r) {
  if (!r) throw CommandError(r.reason());
  return std::move(r).value();
}

// Nothing, or CommandError carrying the reason.
inline void value_or_throw(const Result<void>& r) {
  if (!r) throw CommandError(r.reason());
}

}  // namespace tarsel
