#include "provisioning/console/device_overview_read.h"

#include "provisioning/console/device_reads.h"
#include "provisioning/launcher/launcher_constants.h"

namespace tarsel {

DeviceOverview read_device_overview(AdbBackend& adb, const std::string& serial,
                                    const std::filesystem::path& records_path) {
  DeviceProps props = adb.adb_device_props(serial);
  DeviceOverview o;
  o.serial = serial;
  o.model = props.model;
  o.android_version = props.android_version;
  o.sdk = props.sdk;
  o.name = read_device_name(adb, serial, props.model);
  o.ip = read_device_ip(adb, serial);
  o.installed = parse_installed_app_version(adb.adb_shell_auto(serial, std::string(launcher::kPackageListing)));
  o.launcher = read_launcher_state(adb, serial, records_path);
  return o;
}

Json serialize_device_overview(const DeviceOverview& o) {
  Json j = Json::object();
  j["serial"] = o.serial;
  j["name"] = o.name;
  j["model"] = o.model;
  j["androidVersion"] = o.android_version;
  j["sdk"] = o.sdk;
  j["ip"] = or_null(o.ip);
  j["installed"] = or_null(o.installed, serialize_installed_app_version);
  j["launcher"] = serialize_launcher_state(o.launcher);
  return j;
}

}  // namespace tarsel
