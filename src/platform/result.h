#pragma once
// The one result type of every layer: a check, a parser or an OS call that
// gives either a value or the reason why not. It depends on the standard
// library alone, so the platform layer uses it too. Failures that end a
// command are thrown as CommandError instead (value_or_throw,
// core/command_error.h); a Result is for the caller that decides.
//
//   Result<Path> r = verify_cached_apk(apk, cache, sha256);
//   if (!r) return r.reason();
//   install(r.value());
//
//   return failure("apk missing");          // inside a function returning Result<T>
//   return {};                              // success of a Result<void>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tarsel {

// Why a Result holds no value: a text for the user or the caller.
struct Failure {
  std::string reason;
};

inline Failure failure(std::string reason) { return Failure{std::move(reason)}; }

// E is Failure unless a layer has its own error value (the device layer's
// AdbError, the keyring's KeyringError).
template <typename T, typename E = Failure>
class Result {
 public:
  // Implicit by design, so that a function returns its value or its error.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }

  // Only when !ok().
  const E& error() const { return std::get<1>(v_); }
  const std::string& reason() const { return std::get<1>(v_).reason; }  // E = Failure

  // The error when there is one (for table tests and for callers that keep it).
  std::optional<E> error_if() const {
    if (ok()) return std::nullopt;
    return error();
  }

 private:
  std::variant<T, E> v_;
};

// Success with no value, or the error: what a check or an action gives.
template <typename E>
class Result<void, E> {
 public:
  Result() = default;                            // success
  Result(E error) : error_(std::move(error)) {}  // implicit, as above

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only when !ok().
  const E& error() const { return *error_; }
  const std::string& reason() const { return error_->reason; }  // E = Failure

  // The error when there is one.
  const std::optional<E>& error_if() const { return error_; }

 private:
  std::optional<E> error_;
};

}  // namespace tarsel
