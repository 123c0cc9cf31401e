#pragma once
// What the console's app tab shows next to the install and launcher switches.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/json.h"
#include "device/adb/adb_backend.h"
#include "provisioning/launcher/launcher_app.h"
#include "provisioning/launcher/launcher_switch.h"

namespace tarsel {

struct DeviceOverview {
  std::string serial;
  std::string name;
  std::string model;
  std::string android_version;
  std::uint32_t sdk = 0;
  std::optional<std::string> ip;
  std::optional<InstalledAppVersion> installed;
  LauncherState launcher;
};

// Changes nothing. The property read, the package listing and the launcher
// state's reads throw AdbFailure; the name, the address and the record
// lookup never fail.
DeviceOverview read_device_overview(AdbBackend& adb, const std::string& serial,
                                    const std::filesystem::path& records_path);

// {"serial","name","model","androidVersion","sdk","ip","installed","launcher"}
Json serialize_device_overview(const DeviceOverview& overview);

}  // namespace tarsel
