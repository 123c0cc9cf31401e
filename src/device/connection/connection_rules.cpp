#include "device/connection/connection_rules.h"

#include <algorithm>

#include "core/command_error.h"
#include "device/adb/adb_ceiling.h"

namespace tarsel {

std::uint64_t connect_wait_secs(std::optional<std::uint64_t> wait_secs) {
  if (!wait_secs) return 60;
  return std::clamp<std::uint64_t>(*wait_secs, 10, 180);
}

std::string progress_target(std::string_view ip, std::uint16_t port) {
  return std::string(ip) + ":" + std::to_string(port);
}

std::optional<std::array<std::uint8_t, 4>> parse_dotted_quad(std::string_view ip) {
  if (ip.size() > 15) return std::nullopt;
  std::array<std::uint8_t, 4> out{};
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= ip.size() || ip[i] != '.') return std::nullopt;
      ++i;
    }
    std::size_t start = i;
    unsigned value = 0;
    while (i < ip.size() && ip[i] >= '0' && ip[i] <= '9' && i - start < 3) {
      value = value * 10 + static_cast<unsigned>(ip[i] - '0');
      ++i;
    }
    std::size_t digits = i - start;
    if (digits == 0 || value > 255 || (digits > 1 && ip[start] == '0')) return std::nullopt;
    out[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
  }
  if (i != ip.size()) return std::nullopt;
  return out;
}

void parse_wireless_target(std::string_view ip, std::uint16_t port) {
  if (!parse_dotted_quad(ip) || port == 0) throw CommandError("invalid_target");
}

bool is_valid_pair_code(std::string_view code) {
  return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string connect_error_code(const AdbError& err) {
  using K = AdbError::Kind;
  switch (err.kind) {
    case K::NotAvailable: return "adb_missing";
    case K::Unauthorized: return "unauthorized";
    case K::PairFailed: return "pair_failed";
    case K::Wireless: return std::string(wireless_error_kind_name(err.wireless));
    case K::Timeout: return "timeout";
    case K::ConnectFailed:
      if (is_adb_ceiling_refusal(err)) return "adb_full";
      break;
    case K::NotFound:
    case K::Offline:
    case K::Io: break;
  }
  return "failed";
}

std::string connect_error_text(const AdbError& err) {
  if (err.kind == AdbError::Kind::Unauthorized) return "unauthorized";
  if (err.kind == AdbError::Kind::Wireless) return std::string(wireless_error_kind_name(err.wireless));
  return adb_error_display(err);
}

Json ConnectProgressReporter::payload(ConnectStage stage) const {
  Json p = Json::object();
  p["target"] = target_;
  p["stage"] = std::string(connect_stage_name(stage));
  p["waitSecs"] = wait_secs_;
  return p;
}

void ConnectProgressReporter::operator()(ConnectStage stage) const {
  try {
    app_.emit(kConnectProgressEvent, payload(stage));
  } catch (...) {
    // A lost progress event never fails the connection.
  }
}

}  // namespace tarsel
