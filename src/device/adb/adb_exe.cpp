#include "device/adb/adb_exe.h"

#include <thread>

#include "core/utf8_text.h"
#include "device/adb/adb_ceiling.h"
#include "device/adb/adb_runner.h"
#include "device/adb/device_listing.h"
#include "platform/process_limits.h"
#include "platform/tcp_probe.h"

namespace tarsel {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kAdbDeadline = 30s;
// Pairs of `devices -l` and `devices` read before the list counts as one
// that keeps changing (TVs connecting between the two runs).
constexpr int kListingAttempts = 4;

// Text that reaches adb's command line whole: not empty and without a
// control character. A NUL would reach adb cut there, so "S1\0-other"
// would act on S1 and "10.0.0.5\0x" would connect to 10.0.0.5.
bool is_plain_argument(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// adb splits "host:port" at the last ":", so an IPv6 literal goes in
// brackets ("[::1]:5555"), as adb itself lists such a device. A host that
// is not plain text is refused before anything runs.
std::string target_of(const std::string& host, std::uint16_t port) {
  if (!is_plain_argument(host)) throw_adb(AdbError::connect_failed("invalid ip"));
  const bool ipv6 = host.find(':') != std::string::npos && !host.starts_with('[');
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// A per-device operation with an empty serial would let adb pick any device
// (or print "more than one device" as if it were output).
void require_serial(const std::string& serial) {
  if (!is_plain_argument(serial)) throw_adb(AdbError::not_found(serial));
}

class AdbExe final : public AdbBackend {
 public:
  AdbExe(std::filesystem::path path, const AdbExeLimits& limits)
      : path_(std::move(path)),
        pair_deadline_(limits.pair_deadline),
        device_ceiling_(limits.device_ceiling.value_or(adb_device_ceiling(open_file_limit()))) {}

  // Past 64 KiB adb's own framing cuts the `-l` list (device_listing.h):
  // a reply that may be cut is checked against plain `devices`, and the
  // answer is the whole list or a failure, never a cut one.
  std::vector<DeviceEntry> adb_devices() override {
    Result<std::vector<DeviceEntry>, AdbError> checked = AdbError::io("no device list");
    for (int attempt = 0; attempt < kListingAttempts; ++attempt) {
      const std::string with_models = device_list_stdout({"devices", "-l"});
      if (auto uncut = uncut_device_listing(with_models)) return std::move(*uncut);
      checked = checked_device_listing(with_models, device_list_stdout({"devices"}));
      if (checked) return std::move(checked).value();
    }
    throw_adb(checked.error());
  }

  DeviceEntry adb_connect(const std::string& host, std::uint16_t port) override {
    const std::string target = target_of(host, port);
    require_room_for(target);
    throw_adb_if(connect_reply_failure(run_adb_text(path_, {"connect", target}, kAdbDeadline, "adb")));
    for (auto& e : adb_devices())
      if (e.serial == target) return e;
    return DeviceEntry{target, std::nullopt, DeviceTransport::tcp, DeviceState::unknown};
  }

  DeviceEntry adb_connect_until(const std::string& host, std::uint16_t port, std::chrono::nanoseconds wait,
                                const ConnectProgress& progress) override {
    const std::string target = target_of(host, port);
    report(progress, ConnectStage::connecting);
    try {
      DeviceEntry e = adb_connect(host, port);
      if (e.state != DeviceState::unauthorized) return e;
    } catch (const AdbFailure& f) {
      if (f.error().kind != AdbError::Kind::Unauthorized) throw;
    }
    report(progress, ConnectStage::auth_pending);
    const auto deadline = Clock::now() + wait;
    for (;;) {
      if (Clock::now() >= deadline) throw_adb(AdbError::wireless_error(WirelessErrorKind::auth_pending));
      std::this_thread::sleep_for(1s);
      for (auto& e : adb_devices())
        if (e.serial == target && e.state == DeviceState::device) return e;
    }
  }

  std::optional<std::string> adb_pair(const std::string& host, std::uint16_t port, const std::string& code) override {
    AdbRunOptions opts;
    opts.stdin_data = code + "\n";
    AdbOutput out = run_adb_with_timeout(path_, {"pair", target_of(host, port)}, pair_deadline_, "pair", opts);
    return value_or_throw_adb(parse_pair_reply(utf8_lossy(out.stdout_bytes)));
  }

  DeviceEntry adb_switch_to_tcp(const std::string& host, std::uint16_t port, std::chrono::nanoseconds wait,
                                const ConnectProgress& progress) override {
    const std::string target = target_of(host, port);
    report(progress, ConnectStage::tcpip);
    require_room_for(target);
    throw_adb_if(wireless_connect_reply_failure(run_adb_text(path_, {"connect", target}, kAdbDeadline, "adb")));
    std::string switched = run_adb_text(path_, {"-s", target, "tcpip", "5555"}, kAdbDeadline, "adb", target);
    try {
      run_adb_text(path_, {"disconnect", target}, kAdbDeadline, "adb");
    } catch (const AdbFailure&) {
    }
    throw_adb_if(tcpip_reply_failure(switched));
    report(progress, ConnectStage::port_wait);

    if (!is_ip_literal(host)) throw_adb(AdbError::connect_failed("invalid ip"));
    auto deadline = Clock::now() + 10s;
    for (;;) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms) throw_adb(AdbError::wireless_error(WirelessErrorKind::tcpip_failed));
      if (tcp_port_accepts(host, 5555, left)) break;
      left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left > 0ms) std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(500ms, left));
    }

    deadline = Clock::now() + 10s;
    for (;;) {
      try {
        return adb_connect_until(host, 5555, wait, progress);
      } catch (const AdbFailure& f) {
        const auto& e = f.error();
        using K = AdbError::Kind;
        bool final = e.kind == K::NotAvailable || e.kind == K::Unauthorized ||
                     (e.kind == K::Wireless &&
                      (e.wireless == WirelessErrorKind::auth_pending || e.wireless == WirelessErrorKind::key ||
                       e.wireless == WirelessErrorKind::unsupported));
        if (final || Clock::now() >= deadline) throw;
        std::this_thread::sleep_for(500ms);
      }
    }
  }

  std::string adb_install(const std::string& serial, const std::filesystem::path& apk, bool allow_downgrade) override {
    const std::string path = apk.string();
    if (!is_valid_utf8(path)) throw_adb(AdbError::io("apk path is not UTF-8"));
    require_serial(serial);
    std::error_code ec;
    auto size = std::filesystem::file_size(apk, ec);
    auto secs = install_deadline_secs(ec ? std::nullopt : std::optional<std::uint64_t>(size));
    std::vector<std::string> args{"-s", serial, "install", "-r", "-t"};
    if (allow_downgrade) args.push_back("-d");
    args.push_back(path);
    return run_adb_text(path_, args, std::chrono::seconds(secs), "install", serial);
  }

  std::string adb_shell(const std::string& serial, const std::string& command,
                        std::chrono::nanoseconds timeout) override {
    require_serial(serial);
    return run_adb_text(path_, {"-s", serial, "shell", command}, timeout, shell_label_for(command), serial);
  }

  std::string adb_uninstall(const std::string& serial, const std::string& package) override {
    require_serial(serial);
    return run_adb_text(path_, {"-s", serial, "uninstall", package}, 60s, "uninstall", serial);
  }

  Bytes adb_screencap(const std::string& serial) override {
    require_serial(serial);
    AdbOutput out =
        run_adb_with_timeout(path_, {"-s", serial, "exec-out", "screencap", "-p"}, kAdbDeadline, "screencap");
    if (out.exited_zero() && !out.stdout_bytes.empty()) return Bytes(out.stdout_bytes.begin(), out.stdout_bytes.end());
    throw_adb_if(adb_server_failure(out.stderr_bytes));
    throw_adb_if(classify_adb_output(utf8_lossy(strip_adb_status_lines(out.stderr_bytes)), serial));
    throw_adb(AdbError::io("no output"));
  }

  void adb_reboot(const std::string& serial) override {
    require_serial(serial);
    run_adb_text(path_, {"-s", serial, "reboot"}, kAdbDeadline, "adb", serial);
  }

 private:
  static void report(const ConnectProgress& progress, ConnectStage stage) {
    if (progress) progress(stage);
  }

  // One run of `adb devices [-l]`: its standard output as printed (the
  // list's framing is read in bytes); adb's own failures are thrown. The
  // list comes from stdout alone: stderr carries adb's server status lines
  // ("* daemon started successfully"), never devices.
  std::string device_list_stdout(const std::vector<std::string>& args) {
    AdbOutput out = run_adb_with_timeout(path_, args, kAdbDeadline, "adb");
    throw_adb_if(adb_server_failure(out.stderr_bytes));
    const std::string text = utf8_lossy(out.stdout_bytes) + utf8_lossy(strip_adb_status_lines(out.stderr_bytes));
    throw_adb_if(classify_adb_output(text));
    return std::move(out.stdout_bytes);
  }

  // Before adb connects a TV it does not hold yet: refused when the server
  // already holds as many devices as it can keep (adb_ceiling.h).
  void require_room_for(const std::string& target) {
    const std::vector<DeviceEntry> held = adb_devices();
    for (const auto& e : held)
      if (e.serial == target) return;
    if (held.size() < device_ceiling_) return;
    throw_adb(adb_ceiling_reached(held.size(), device_ceiling_, release()));
  }

  // The release `adb version` names, for the refusal's words.
  std::string release() {
    try {
      return adb_release_of(run_adb_with_timeout(path_, {"version"}, kAdbDeadline, "adb").stdout_bytes);
    } catch (const AdbFailure&) {
      return {};
    }
  }

  std::filesystem::path path_;
  std::chrono::seconds pair_deadline_;
  std::size_t device_ceiling_;
};

}  // namespace

std::shared_ptr<AdbBackend> make_adb_exe(std::filesystem::path adb_executable, AdbExeLimits limits) {
  return std::make_shared<AdbExe>(std::move(adb_executable), limits);
}

}  // namespace tarsel
