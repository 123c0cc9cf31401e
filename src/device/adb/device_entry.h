#pragma once
// adb's device list as values, and the pure reader of "adb devices -l".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tarsel {

enum class DeviceState : std::uint8_t { device = 0, unauthorized = 1, offline = 2, unknown = 3 };
enum class DeviceTransport : std::uint8_t { usb = 0, tcp = 1 };

std::string_view device_state_name(DeviceState state);              // "device", ...
std::string_view device_transport_name(DeviceTransport transport);  // "usb" / "tcp"

// One device of adb's device list.
struct DeviceEntry {
  std::string serial;
  std::optional<std::string> model;
  DeviceTransport transport = DeviceTransport::usb;
  DeviceState state = DeviceState::unknown;

  bool operator==(const DeviceEntry&) const = default;
};

// {"serial","transport","state"[,"model"]}, in that order.
Json serialize_device_entry(const DeviceEntry& entry);
// adb's "devices -l" text: the first line is dropped, the rest parsed in order.
std::vector<DeviceEntry> parse_devices_output(std::string_view text);
std::optional<DeviceEntry> parse_device_line(std::string_view line);

}  // namespace tarsel
