#include "provisioning/console/device_details_read.h"

#include "provisioning/console/device_reads.h"

namespace tarsel {

DeviceDetails read_device_details(AdbBackend& adb, const std::string& serial) {
  DeviceProps props = adb.adb_device_props(serial);
  DeviceDetails d;
  d.manufacturer = props.manufacturer;
  d.model = props.model;
  d.android_version = props.android_version;
  d.sdk = props.sdk;
  try {
    if (auto size = parse_data_partition_size(adb.adb_shell_auto(serial, std::string(kDataPartitionRead)))) {
      d.storage_free_bytes = size->free_bytes;
      d.storage_total_bytes = size->total_bytes;
    }
  } catch (const AdbFailure&) {
  }
  d.mac = read_device_mac(adb, serial);
  d.name = read_device_name(adb, serial, props.model);
  d.ip = read_device_ip(adb, serial);
  return d;
}

Json serialize_device_details(const DeviceDetails& d) {
  Json j = Json::object();
  j["name"] = d.name;
  j["manufacturer"] = d.manufacturer;
  j["model"] = d.model;
  j["androidVersion"] = d.android_version;
  j["sdk"] = d.sdk;
  j["storageFreeBytes"] = or_null(d.storage_free_bytes);
  j["storageTotalBytes"] = or_null(d.storage_total_bytes);
  j["ip"] = or_null(d.ip);
  j["mac"] = or_null(d.mac);
  return j;
}

}  // namespace tarsel
