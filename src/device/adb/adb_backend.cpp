#include "device/adb/adb_backend.h"

#include "core/utf8_text.h"

namespace tarsel {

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

std::string AdbBackend::adb_shell_auto(const std::string& serial, const std::string& command) {
  return adb_shell(serial, command, std::chrono::seconds(shell_timeout_for(command)));
}

std::string AdbBackend::adb_install_no_downgrade(const std::string& serial, const std::filesystem::path& apk) {
  return adb_install(serial, apk, false);
}

std::string AdbBackend::adb_getprop(const std::string& serial, const std::string& name) {
  if (!is_valid_property_name(name)) throw_adb(AdbError::io("invalid property name"));
  return std::string(utf8_trim(adb_shell_auto(serial, "getprop " + name)));
}

DeviceProps AdbBackend::adb_device_props(const std::string& serial) {
  DeviceProps p;
  p.serial = adb_getprop(serial, "ro.serialno");
  if (p.serial.empty()) p.serial = serial;
  p.model = adb_getprop(serial, "ro.product.model");
  p.manufacturer = adb_getprop(serial, "ro.product.manufacturer");
  p.android_version = adb_getprop(serial, "ro.build.version.release");
  p.sdk = parse_sdk_level(adb_getprop(serial, "ro.build.version.sdk"));
  return p;
}

}  // namespace tarsel
