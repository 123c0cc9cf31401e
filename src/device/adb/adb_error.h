#pragma once
// The one failure type of every ADB backend operation.
//
// Style: an AdbError is a plain value (kind + payload fields). Backend
// operations return their result directly and report a failure by throwing
// AdbFailure, which carries the AdbError. Callers that need the value catch
// `const AdbFailure&` and read `.error()`:
//
//   try { auto text = adb->adb_shell_auto(serial, "dpm list-owners"); ... }
//   catch (const AdbFailure& f) { return action_outcome_from_adb_error(serial, f.error()); }
//
// AdbFailure::what() is the display text, so an uncaught failure still
// answers a command with the right words.
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/result.h"

namespace tarsel {

// Wireless-debugging failure kinds; the name is both the display form and
// the code the connection commands report.
enum class WirelessErrorKind : std::uint8_t {
  wrong_code = 0,
  pair_refused = 1,
  network = 2,
  tls = 3,
  not_paired = 4,
  connect_refused = 5,
  tcpip_failed = 6,
  auth_pending = 7,
  protocol = 8,
  key = 9,
  unsupported = 10,
};
// The kinds' names, in the order of their values.
inline constexpr auto kWirelessErrorKindNames =
    std::to_array<std::string_view>({"wrong_code", "pair_refused", "network", "tls", "not_paired", "connect_refused",
                                     "tcpip_failed", "auth_pending", "protocol", "key", "unsupported"});
inline constexpr int kWirelessErrorKindCount = static_cast<int>(kWirelessErrorKindNames.size());
static_assert(kWirelessErrorKindCount == static_cast<int>(WirelessErrorKind::unsupported) + 1);

// "wrong_code", "pair_refused", ... "unsupported".
std::string_view wireless_error_kind_name(WirelessErrorKind kind);

struct AdbError {
  enum class Kind : std::uint8_t {
    NotAvailable = 0,  // text: the OS error text
    NotFound = 1,      // text: the device serial
    Unauthorized = 2,
    Offline = 3,
    ConnectFailed = 4,  // text
    PairFailed = 5,
    Wireless = 6,  // wireless
    Io = 7,        // text
    Timeout = 8,   // label, secs
  };

  Kind kind = Kind::Io;
  std::string text;                                            // NotAvailable, NotFound (serial), ConnectFailed, Io
  std::string label;                                           // Timeout
  std::uint64_t secs = 0;                                      // Timeout
  WirelessErrorKind wireless = WirelessErrorKind::wrong_code;  // Wireless

  static AdbError not_available(std::string text);
  static AdbError not_found(std::string serial);
  static AdbError unauthorized();
  static AdbError offline();
  static AdbError connect_failed(std::string text);
  static AdbError pair_failed();
  static AdbError wireless_error(WirelessErrorKind kind);
  static AdbError io(std::string text);
  static AdbError timeout(std::string label, std::uint64_t secs);
  // An OS I/O error: Io carrying the error's own text.
  static AdbError from_io(const std::error_code& ec);
  static AdbError from_errno(int err);

  bool operator==(const AdbError&) const = default;
};

// What a parser of adb's answers gives when the answer holds no value:
// ok, or the failure it means.
using AdbCheck = Result<void, AdbError>;

// "adb is not available: {}", "device {} not found", ... "timeout: {} ({} s)".
std::string adb_error_display(const AdbError& err);

// The action-outcome code of an error: "offline" (NotFound, Offline),
// "unauthorized", "timeout", else "unknown".
std::string_view adb_error_outcome_code(const AdbError& err);

// The exception that carries an AdbError out of a backend operation.
class AdbFailure : public std::exception {
 public:
  explicit AdbFailure(AdbError err) : err_(std::move(err)), what_(adb_error_display(err_)) {}
  const AdbError& error() const noexcept { return err_; }
  // The display text, whole (what() stops at a NUL a serial may carry).
  const std::string& text() const noexcept { return what_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  AdbError err_;
  std::string what_;
};

[[noreturn]] inline void throw_adb(AdbError err) { throw AdbFailure(std::move(err)); }

// Throws the failure a parser found, if any.
template <typename T>
void throw_adb_if(const Result<T, AdbError>& r) {
  if (!r) throw_adb(r.error());
}

// The parsed value, or AdbFailure carrying the parser's error.
template <typename T>
T value_or_throw_adb(Result<T, AdbError> r) {
  if (!r) throw_adb(r.error());
  return std::move(r).value();
}

}  // namespace tarsel
