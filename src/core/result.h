#pragma once
// The one result type of a check or a parser that gives either a value or
// the reason why not. Failures that end a command are thrown as
// CommandError instead; a Result is for the caller that decides.
//
//   Result<Path> r = cached_apk_path(apk, cache);
//   if (!r) return r.reason();
//   install(r.value());
//
//   return failure("apk missing");          // inside a function returning Result<T>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/command_error.h"

namespace tarsel {

// Why a Result holds no value: a text for the user or the caller.
struct Failure {
  std::string reason;
};

inline Failure failure(std::string reason) { return Failure{std::move(reason)}; }

// E is Failure unless a layer has its own error value (the device layer's
// AdbError).
template <typename T, typename E = Failure>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }

  // Only when !ok().
  const E& error() const { return std::get<1>(v_); }
  const std::string& reason() const { return std::get<1>(v_).reason; }  // E = Failure

  // The error when there is one.
  std::optional<E> error_if() const {
    if (ok()) return std::nullopt;
    return error();
  }

  // The value, or CommandError carrying the reason.
  T value_or_throw() && {
    if (!ok()) throw CommandError(reason());
    return std::get<0>(std::move(v_));
  }

 private:
  std::variant<T, E> v_;
};

}  // namespace tarsel
