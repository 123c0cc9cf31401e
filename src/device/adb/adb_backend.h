#pragma once
// The interface through which every command reaches the TVs. AdbExe
// (adb_exe.h) is the implementation that runs the adb executable; tests use
// ScriptedAdbBackend (tests/support/scripted_adb_backend.h).
//
// Every operation blocks the calling thread (call it from the blocking pool)
// and reports failure by throwing AdbFailure (adb_error.h). One backend
// serves all commands at once through a shared_ptr; implementations are
// thread-safe.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/adb/adb_error.h"
#include "device/adb/device_entry.h"
#include "device/adb/shell_rules.h"

namespace tarsel {

// What adb_device_props reads.
struct DeviceProps {
  std::string serial;
  std::string model;
  std::string manufacturer;
  std::string android_version;
  std::uint32_t sdk = 0;

  bool operator==(const DeviceProps&) const = default;
};

// Stages of a connection, in order; the backend reports only the first four.
enum class ConnectStage : std::uint8_t {
  tcpip = 0,
  port_wait = 1,
  connecting = 2,
  auth_pending = 3,
  usb_permission = 4,
  read_ip = 5,
};
std::string_view connect_stage_name(ConnectStage stage);  // "tcpip", "port_wait", ...

// Called on the calling thread between adb runs; borrowed for the call.
using ConnectProgress = std::function<void(ConnectStage)>;

using Bytes = std::vector<std::uint8_t>;

class AdbBackend {
 public:
  virtual ~AdbBackend() = default;

  // "devices -l".
  virtual std::vector<DeviceEntry> adb_devices() = 0;
  // "connect host:port", then the listed entry for that target.
  virtual DeviceEntry adb_connect(const std::string& host, std::uint16_t port) = 0;
  // Connect, then wait up to `wait` for the TV's authorisation.
  virtual DeviceEntry adb_connect_until(const std::string& host, std::uint16_t port, std::chrono::nanoseconds wait,
                                        const ConnectProgress& progress) = 0;
  // Pairing with a code (sent on adb's stdin, never in argv). The guid, when adb printed one.
  virtual std::optional<std::string> adb_pair(const std::string& host, std::uint16_t port, const std::string& code) = 0;
  // Switch a wireless-debugging connection to classic TCP on 5555 and reconnect.
  virtual DeviceEntry adb_switch_to_tcp(const std::string& host, std::uint16_t port, std::chrono::nanoseconds wait,
                                        const ConnectProgress& progress) = 0;
  // "install -r -t [-d] APK"; the output text (the caller reads "Success").
  virtual std::string adb_install(const std::string& serial, const std::filesystem::path& apk,
                                  bool allow_downgrade) = 0;
  // "shell CMD" under the caller's deadline.
  virtual std::string adb_shell(const std::string& serial, const std::string& command,
                                std::chrono::nanoseconds timeout) = 0;
  // adb_shell under shell_timeout_for(command).
  virtual std::string adb_shell_auto(const std::string& serial, const std::string& command);
  // "uninstall PKG".
  virtual std::string adb_uninstall(const std::string& serial, const std::string& package) = 0;
  // "exec-out screencap -p": the PNG bytes.
  virtual Bytes adb_screencap(const std::string& serial) = 0;
  // "reboot".
  virtual void adb_reboot(const std::string& serial) = 0;
  // adb_install without "-d".
  virtual std::string adb_install_no_downgrade(const std::string& serial, const std::filesystem::path& apk);
  // "getprop NAME" through adb_shell_auto, trimmed; a bad name is Io "invalid property name".
  virtual std::string adb_getprop(const std::string& serial, const std::string& name);
  // Five getprops, stopping at the first failure.
  virtual DeviceProps adb_device_props(const std::string& serial);
};

}  // namespace tarsel
