#pragma once
// What the console's control tab shows about one TV.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "device/adb/adb_backend.h"

namespace tarsel {

struct DeviceDetails {
  std::string name;
  std::string manufacturer;
  std::string model;
  std::string android_version;
  std::uint32_t sdk = 0;
  std::optional<std::uint64_t> storage_free_bytes;
  std::optional<std::uint64_t> storage_total_bytes;
  std::optional<std::string> ip;
  std::optional<std::string> mac;
};

// Only the property read can fail (AdbFailure); every later read that fails
// leaves its field empty, or the name the model.
DeviceDetails read_device_details(AdbBackend& adb, const std::string& serial);

// All nine keys in order; an absent value is null.
Json serialize_device_details(const DeviceDetails& details);

}  // namespace tarsel
