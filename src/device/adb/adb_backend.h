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

#include "core/json.h"
#include "device/adb/adb_error.h"

namespace tarsel {

enum class DeviceState : std::uint8_t { device = 0, unauthorized = 1, offline = 2, unknown = 3 };
enum class DeviceTransport : std::uint8_t { usb = 0, tcp = 1 };

std::string_view device_state_name(DeviceState state);          // "device", ...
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

// Deadline in seconds of a shell command, by its beginning after leading
// white space: "dumpsys" 45; "pm install", "pm uninstall", "pm trim-caches"
// 60; else 30.
std::uint64_t shell_timeout_for(std::string_view command);
// The label naming a shell command in a Timeout error ("dpm list-owners",
// "input text", "adb" when the first word is not plain).
std::string shell_label_for(std::string_view command);
// 120 s + one second per whole 512 KiB of the APK; 120 s when unknown.
std::uint64_t install_deadline_secs(std::optional<std::uint64_t> apk_size);
// An unsigned 32-bit decimal with an optional "+", else 0.
std::uint32_t parse_sdk_level(std::string_view text);
// Non-empty and only [a-z0-9_.].
bool is_valid_property_name(std::string_view name);

class AdbBackend {
 public:
  virtual ~AdbBackend() = default;

  // 0. "devices -l".
  virtual std::vector<DeviceEntry> adb_devices() = 0;
  // 1. "connect host:port", then the listed entry for that target.
  virtual DeviceEntry adb_connect(const std::string& host, std::uint16_t port) = 0;
  // 2. Connect, then wait up to `wait` for the TV's authorisation.
  virtual DeviceEntry adb_connect_until(const std::string& host, std::uint16_t port,
                                        std::chrono::nanoseconds wait, const ConnectProgress& progress) = 0;
  // 3. Pairing with a code (sent on adb's stdin, never in argv). The guid, when adb printed one.
  virtual std::optional<std::string> adb_pair(const std::string& host, std::uint16_t port,
                                              const std::string& code) = 0;
  // 4. Switch a wireless-debugging connection to classic TCP on 5555 and reconnect.
  virtual DeviceEntry adb_switch_to_tcp(const std::string& host, std::uint16_t port,
                                        std::chrono::nanoseconds wait, const ConnectProgress& progress) = 0;
  // 5. "install -r -t [-d] APK"; the output text (the caller reads "Success").
  virtual std::string adb_install(const std::string& serial, const std::filesystem::path& apk,
                                  bool allow_downgrade) = 0;
  // 6. "shell CMD" under the caller's deadline.
  virtual std::string adb_shell(const std::string& serial, const std::string& command,
                                std::chrono::nanoseconds timeout) = 0;
  // 7. adb_shell under shell_timeout_for(command).
  virtual std::string adb_shell_auto(const std::string& serial, const std::string& command);
  // 8. "uninstall PKG".
  virtual std::string adb_uninstall(const std::string& serial, const std::string& package) = 0;
  // 9. "exec-out screencap -p": the PNG bytes.
  virtual Bytes adb_screencap(const std::string& serial) = 0;
  // 10. "reboot".
  virtual void adb_reboot(const std::string& serial) = 0;
  // 11. adb_install without "-d".
  virtual std::string adb_install_no_downgrade(const std::string& serial, const std::filesystem::path& apk);
  // 12. "getprop NAME" through adb_shell_auto, trimmed; a bad name is Io "invalid property name".
  virtual std::string adb_getprop(const std::string& serial, const std::string& name);
  // 13. Five getprops, stopping at the first failure.
  virtual DeviceProps adb_device_props(const std::string& serial);
};

}  // namespace tarsel
