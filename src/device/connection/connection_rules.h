#pragma once
// What the connection commands (device_connect, device_pair,
// device_wireless_connect, device_usb_connect, device_find_connect_port)
// share: the authorisation wait, the wireless-debugging target check, the
// pairing code and guid rules, the progress events and the two tables that
// turn an AdbError into the string the front end receives.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_context.h"
#include "core/json.h"
#include "device/adb/adb_backend.h"
#include "device/adb/adb_error.h"
#include "device/adb/adb_parser.h"

namespace tarsel {

inline constexpr std::string_view kConnectProgressEvent = "device://connect-progress";

// The authorisation wait in whole seconds: 60 when not given, else clamped
// to 10..180.
std::uint64_t connect_wait_secs(std::optional<std::uint64_t> wait_secs);

// "ip:port", the port in decimal.
std::string progress_target(std::string_view ip, std::uint16_t port);

// A strict dotted quad: at most 15 bytes, four parts of 1-3 digits, each at
// most 255, no leading zero in a part of two or three digits, nothing else.
std::optional<std::array<std::uint8_t, 4>> parse_dotted_quad(std::string_view ip);

// Throws CommandError("invalid_target") unless the ip is a dotted quad and
// the port is not 0.
void parse_wireless_target(std::string_view ip, std::uint16_t port);

// Exactly six ASCII digits.
bool is_valid_pair_code(std::string_view code);

// is_valid_pair_guid: adb_parser.h.

// For device_pair and device_wireless_connect: "adb_missing", "failed",
// "unauthorized", "pair_failed", the wireless kind's name, "timeout",
// "adb_full" (adb's server holds as many TVs as it can keep).
std::string connect_error_code(const AdbError& err);

// For device_connect: "unauthorized", the wireless kind's name, else the
// error's display text.
std::string connect_error_text(const AdbError& err);

// The progress callable a connecting command hands to the backend. It is
// called on the blocking job's thread, so the events of one call keep their
// order and precede the call's answer.
class ConnectProgressReporter {
 public:
  ConnectProgressReporter(AppHandle app, std::string target, std::uint64_t wait_secs)
      : app_(app), target_(std::move(target)), wait_secs_(wait_secs) {}

  // {"target","stage","waitSecs"}, in that order.
  Json payload(ConnectStage stage) const;
  // Emits the event; a failed delivery is ignored.
  void operator()(ConnectStage stage) const;

  const std::string& target() const { return target_; }
  std::uint64_t wait_secs() const { return wait_secs_; }

 private:
  AppHandle app_;
  std::string target_;
  std::uint64_t wait_secs_;
};

}  // namespace tarsel
