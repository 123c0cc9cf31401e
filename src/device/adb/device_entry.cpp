#include <charconv>

#include "device/adb/adb_backend.h"
#include "core/utf8_text.h"

namespace tarsel {

std::string_view device_state_name(DeviceState state) {
  switch (state) {
    case DeviceState::device: return "device";
    case DeviceState::unauthorized: return "unauthorized";
    case DeviceState::offline: return "offline";
    case DeviceState::unknown: return "unknown";
  }
  return "unknown";
}

std::string_view device_transport_name(DeviceTransport transport) {
  return transport == DeviceTransport::tcp ? "tcp" : "usb";
}

std::string_view connect_stage_name(ConnectStage stage) {
  switch (stage) {
    case ConnectStage::tcpip: return "tcpip";
    case ConnectStage::port_wait: return "port_wait";
    case ConnectStage::connecting: return "connecting";
    case ConnectStage::auth_pending: return "auth_pending";
    case ConnectStage::usb_permission: return "usb_permission";
    case ConnectStage::read_ip: return "read_ip";
  }
  return "connecting";
}

Json serialize_device_entry(const DeviceEntry& entry) {
  Json j = Json::object();
  j["serial"] = entry.serial;
  j["transport"] = std::string(device_transport_name(entry.transport));
  j["state"] = std::string(device_state_name(entry.state));
  if (entry.model) j["model"] = *entry.model;
  return j;
}

namespace {

// An optional "+", then one or more ASCII digits, at most `max`.
bool parse_unsigned(std::string_view s, std::uint64_t max, std::uint64_t& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > max) return false;
  }
  out = v;
  return true;
}

DeviceTransport transport_of(std::string_view serial) {
  if (serial.find("._adb-tls-connect.") != std::string_view::npos) return DeviceTransport::tcp;
  auto colon = serial.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return DeviceTransport::usb;
  std::uint64_t port;
  return parse_unsigned(serial.substr(colon + 1), 65535, port) ? DeviceTransport::tcp : DeviceTransport::usb;
}

}  // namespace

std::uint32_t parse_sdk_level(std::string_view text) {
  std::uint64_t v;
  return parse_unsigned(text, 4294967295ULL, v) ? static_cast<std::uint32_t>(v) : 0;
}

std::optional<DeviceEntry> parse_device_line(std::string_view line) {
  std::string valid = is_valid_utf8(line) ? std::string(line) : utf8_lossy(line);
  auto words = utf8_split_ws(valid);
  if (words.size() < 2) return std::nullopt;
  DeviceEntry e;
  e.serial = std::string(words[0]);
  const auto state = words[1];
  e.state = state == "device"         ? DeviceState::device
            : state == "unauthorized" ? DeviceState::unauthorized
            : state == "offline"      ? DeviceState::offline
                                      : DeviceState::unknown;
  for (std::size_t i = 2; i < words.size(); ++i) {
    if (words[i].starts_with("model:")) {
      std::string model(words[i].substr(6));
      for (char& c : model)
        if (c == '_') c = ' ';
      e.model = std::move(model);
      break;
    }
  }
  e.transport = transport_of(e.serial);
  return e;
}

std::vector<DeviceEntry> parse_devices_output(std::string_view text) {
  std::vector<DeviceEntry> out;
  bool first = true;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (first) {
      first = false;
      continue;
    }
    if (auto e = parse_device_line(line)) out.push_back(std::move(*e));
  }
  return out;
}

}  // namespace tarsel
