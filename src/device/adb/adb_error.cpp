#include "device/adb/adb_error.h"

#include "platform/os_error_message.h"

namespace tarsel {

namespace {
AdbError make(AdbError::Kind kind, std::string text = {}) {
  AdbError e;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}
}  // namespace

std::string_view wireless_error_kind_name(WirelessErrorKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < kWirelessErrorKindNames.size() ? kWirelessErrorKindNames[i] : "unsupported";
}

AdbError AdbError::not_available(std::string text) { return make(Kind::NotAvailable, std::move(text)); }
AdbError AdbError::not_found(std::string serial) { return make(Kind::NotFound, std::move(serial)); }
AdbError AdbError::unauthorized() { return make(Kind::Unauthorized); }
AdbError AdbError::offline() { return make(Kind::Offline); }
AdbError AdbError::connect_failed(std::string text) { return make(Kind::ConnectFailed, std::move(text)); }
AdbError AdbError::pair_failed() { return make(Kind::PairFailed); }
AdbError AdbError::wireless_error(WirelessErrorKind kind) {
  AdbError e = make(Kind::Wireless);
  e.wireless = kind;
  return e;
}
AdbError AdbError::io(std::string text) { return make(Kind::Io, std::move(text)); }
AdbError AdbError::timeout(std::string label, std::uint64_t secs) {
  AdbError e = make(Kind::Timeout);
  e.label = std::move(label);
  e.secs = secs;
  return e;
}
AdbError AdbError::from_io(const std::error_code& ec) { return io(ec.message()); }
AdbError AdbError::from_errno(int err) { return io(os_error_message(err)); }

std::string adb_error_display(const AdbError& err) {
  using K = AdbError::Kind;
  switch (err.kind) {
    case K::NotAvailable: return "adb is not available: " + err.text;
    case K::NotFound: return "device " + err.text + " not found";
    case K::Unauthorized: return "device unauthorized: accept the debugging prompt on the TV";
    case K::Offline: return "device offline";
    case K::ConnectFailed: return "connect failed: " + err.text;
    case K::PairFailed: return "pairing failed";
    case K::Wireless: return "wireless debugging: " + std::string(wireless_error_kind_name(err.wireless));
    case K::Io: return "io: " + err.text;
    case K::Timeout: return "timeout: " + err.label + " (" + std::to_string(err.secs) + " s)";
  }
  return "io: " + err.text;
}

std::string_view adb_error_outcome_code(const AdbError& err) {
  switch (err.kind) {
    case AdbError::Kind::NotFound:
    case AdbError::Kind::Offline: return "offline";
    case AdbError::Kind::Unauthorized: return "unauthorized";
    case AdbError::Kind::Timeout: return "timeout";
    default: return "unknown";
  }
}

}  // namespace tarsel
