#pragma once
// An in-process AdbBackend for table-driven tests: every answer is scripted,
// every call is recorded in order. Thread-safe.
//
//   auto tv = std::make_shared<ScriptedAdbBackend>();
//   tv->on_shell("dpm list-owners", "no owners\n");
//   tv->on_shell("pm clear x", AdbError::offline());          // an adb failure
//   tv->on_shell_panic("reboot now", "boom");                 // a thrown std::runtime_error
//   tv->on_shell_sequence("pm list users", {"a\n", "b\n"});   // in turn; the last repeats
//   tv->on_shell_prefix("content query", [](auto& serial, auto& cmd) { return "Row: 0\n"; });
//   tv->on_props("SER1", {.serial = "SER1", .model = "TV", ...});   // scripts the five getprops
//   app.state.store_adb(tv);
//   ... run the command ...
//   EXPECT_EQ(tv->shell_commands("SER1"), (std::vector<std::string>{"dpm list-owners"}));
//   EXPECT_TRUE(tv->unexpected().empty());
//
// Scripts are per serial when given with a serial (`on_shell_for`), else for
// any serial; a serial-specific script wins, then an exact command, then
// the longest matching prefix. An unscripted shell command is recorded in
// unexpected() and answered as a TV's shell would ("/system/bin/sh: X: not
// found"). adb_getprop, adb_device_props, adb_shell_auto and
// adb_install_no_downgrade run the real shared logic on top of the scripted
// primitives, so property-name checks and SDK parsing behave as in AdbExe.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "device/adb/adb_backend.h"

namespace tarsel::testing {

// A scripted exception that is not an adb failure (a "panic").
struct Panic {
  std::string message;
};

template <typename T>
using Scripted = std::variant<T, AdbError, Panic>;

class ScriptedAdbBackend : public AdbBackend {
 public:
  // One recorded call. `op` is the operation without its "adb_" prefix
  // ("devices", "connect", "connect_until", "pair", "switch_to_tcp",
  // "install", "shell", "uninstall", "screencap", "reboot"); `serial` is the
  // device serial or the "host:port" target; `detail` is the shell command,
  // the package, the APK path (prefixed "-d " when downgrade is allowed),
  // or empty. A pairing code is never recorded.
  struct Call {
    std::string op;
    std::string serial;
    std::string detail;
    std::chrono::nanoseconds timeout{0};  // shell only
    bool operator==(const Call&) const = default;
  };
  using ShellFn = std::function<std::string(const std::string& serial, const std::string& command)>;

  // --- shell ---
  void on_shell(const std::string& command, std::string output);
  void on_shell(const std::string& command, AdbError error);
  void on_shell_panic(const std::string& command, std::string message);
  void on_shell_sequence(const std::string& command, std::vector<Scripted<std::string>> replies);
  void on_shell_fn(const std::string& command, ShellFn fn);  // fn may throw AdbFailure
  void on_shell_prefix(const std::string& prefix, ShellFn fn);
  void on_shell_prefix(const std::string& prefix, Scripted<std::string> reply);
  void on_shell_for(const std::string& serial, const std::string& command, Scripted<std::string> reply);
  void on_shell_sequence_for(const std::string& serial, const std::string& command,
                             std::vector<Scripted<std::string>> replies);
  // Scripts the five getprop commands of adb_device_props (for `serial`, or any when empty).
  void on_props(const std::string& serial, const DeviceProps& props);
  // What an unscripted shell command answers (default: the shell's not-found text).
  void on_unscripted_shell(ShellFn fn);

  // --- other operations (a sequence: in turn, the last repeats) ---
  void on_devices(std::vector<Scripted<std::vector<DeviceEntry>>> replies);
  void on_connect(const std::string& target, std::vector<Scripted<DeviceEntry>> replies);
  // connect_until / switch_to_tcp: the stages reported, then the result.
  void on_connect_until(const std::string& target, std::vector<ConnectStage> stages, Scripted<DeviceEntry> result);
  void on_switch_to_tcp(const std::string& target, std::vector<ConnectStage> stages, Scripted<DeviceEntry> result);
  void on_pair(const std::string& target, Scripted<std::optional<std::string>> result);
  void on_install(const std::string& serial, std::vector<Scripted<std::string>> replies);     // "" = any
  void on_uninstall(const std::string& package, std::vector<Scripted<std::string>> replies);  // "" = any
  void on_screencap(const std::string& serial, Scripted<Bytes> reply);                        // "" = any
  void on_reboot(const std::string& serial, std::optional<AdbError> error);                   // "" = any

  // Runs before every call is answered (after it is recorded): gates,
  // counters, sleeps for concurrency tests.
  void on_every_call(std::function<void(const Call&)> hook);

  // --- what happened ---
  std::vector<Call> calls() const;
  std::vector<Call> calls_of(const std::string& op) const;
  // The shell commands run, in order (for one serial, or all when empty).
  std::vector<std::string> shell_commands(const std::string& serial = "") const;
  // Calls no script answered.
  std::vector<Call> unexpected() const;
  void clear_calls();

  // --- AdbBackend ---
  std::vector<DeviceEntry> adb_devices() override;
  DeviceEntry adb_connect(const std::string& host, std::uint16_t port) override;
  DeviceEntry adb_connect_until(const std::string& host, std::uint16_t port, std::chrono::nanoseconds wait,
                                const ConnectProgress& progress) override;
  std::optional<std::string> adb_pair(const std::string& host, std::uint16_t port, const std::string& code) override;
  DeviceEntry adb_switch_to_tcp(const std::string& host, std::uint16_t port, std::chrono::nanoseconds wait,
                                const ConnectProgress& progress) override;
  std::string adb_install(const std::string& serial, const std::filesystem::path& apk, bool allow_downgrade) override;
  std::string adb_shell(const std::string& serial, const std::string& command,
                        std::chrono::nanoseconds timeout) override;
  std::string adb_uninstall(const std::string& serial, const std::string& package) override;
  Bytes adb_screencap(const std::string& serial) override;
  void adb_reboot(const std::string& serial) override;

 private:
  template <typename T>
  struct Queue {
    std::vector<Scripted<T>> replies;
    std::size_t next = 0;
    Scripted<T> take() {
      const auto& r = replies[next < replies.size() ? next : replies.size() - 1];
      if (next < replies.size()) ++next;
      return r;
    }
  };
  struct StagedResult {
    std::vector<ConnectStage> stages;
    Scripted<DeviceEntry> result;
  };

  Call record(Call call);
  void mark_unexpected(const Call& call);

  mutable std::mutex mu_;
  std::vector<Call> calls_;
  std::vector<Call> unexpected_;
  std::function<void(const Call&)> hook_;
  // shell: key (serial or "", command)
  std::map<std::pair<std::string, std::string>, Queue<std::string>> shell_;
  std::map<std::pair<std::string, std::string>, ShellFn> shell_fns_;
  std::map<std::string, ShellFn> shell_prefixes_;
  ShellFn unscripted_;
  std::optional<Queue<std::vector<DeviceEntry>>> devices_;
  std::map<std::string, Queue<DeviceEntry>> connect_;
  std::map<std::string, StagedResult> connect_until_;
  std::map<std::string, StagedResult> switch_;
  std::map<std::string, Scripted<std::optional<std::string>>> pair_;
  std::map<std::string, Queue<std::string>> install_;
  std::map<std::string, Queue<std::string>> uninstall_;
  std::map<std::string, Scripted<Bytes>> screencap_;
  std::map<std::string, std::optional<AdbError>> reboot_;
};

}  // namespace tarsel::testing
