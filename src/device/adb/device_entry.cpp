#include "device/adb/device_entry.h"

#include "core/decimal.h"
#include "core/text_lines.h"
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

Json serialize_device_entry(const DeviceEntry& entry) {
  Json j = Json::object();
  j["serial"] = entry.serial;
  j["transport"] = std::string(device_transport_name(entry.transport));
  j["state"] = std::string(device_state_name(entry.state));
  if (entry.model) j["model"] = *entry.model;
  return j;
}

namespace {

DeviceTransport transport_of(std::string_view serial) {
  if (serial.find("._adb-tls-connect.") != std::string_view::npos) return DeviceTransport::tcp;
  auto colon = serial.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return DeviceTransport::usb;
  auto port = parse_u32(serial.substr(colon + 1));
  return port && *port <= 65535 ? DeviceTransport::tcp : DeviceTransport::usb;
}

}  // namespace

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
  auto lines = split_lines(text);
  for (std::size_t i = 1; i < lines.size(); ++i)  // the first is adb's heading
    if (auto e = parse_device_line(lines[i])) out.push_back(std::move(*e));
  return out;
}

}  // namespace tarsel
