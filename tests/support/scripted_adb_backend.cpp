#include "support/scripted_adb_backend.h"

#include <stdexcept>
#include <thread>

namespace tarsel::testing {

namespace {

template <typename T>
T unwrap(Scripted<T> reply) {
  if (auto* err = std::get_if<AdbError>(&reply)) throw_adb(*err);
  if (auto* p = std::get_if<Panic>(&reply)) throw std::runtime_error(p->message);
  return std::get<T>(std::move(reply));
}

std::string target_of(const std::string& host, std::uint16_t port) { return host + ":" + std::to_string(port); }

std::string not_found_text(const std::string& command) {
  auto start = command.find_first_not_of(" \t\n");
  std::string word =
      start == std::string::npos ? "" : command.substr(start, command.find_first_of(" \t\n", start) - start);
  return "/system/bin/sh: " + word + ": not found\n";
}

template <typename Map>
auto* find_for(Map& m, const std::string& serial) {
  auto it = m.find(serial);
  if (it == m.end()) it = m.find("");
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

void ScriptedAdbBackend::on_shell(const std::string& command, std::string output) {
  on_shell_for("", command, std::move(output));
}
void ScriptedAdbBackend::on_shell(const std::string& command, AdbError error) {
  on_shell_for("", command, std::move(error));
}
void ScriptedAdbBackend::on_shell_panic(const std::string& command, std::string message) {
  on_shell_for("", command, Panic{std::move(message)});
}
void ScriptedAdbBackend::on_shell_sequence(const std::string& command, std::vector<Scripted<std::string>> replies) {
  on_shell_sequence_for("", command, std::move(replies));
}
void ScriptedAdbBackend::on_shell_fn(const std::string& command, ShellFn fn) {
  std::lock_guard lock(mu_);
  shell_fns_[{"", command}] = std::move(fn);
}
void ScriptedAdbBackend::on_shell_prefix(const std::string& prefix, ShellFn fn) {
  std::lock_guard lock(mu_);
  shell_prefixes_[prefix] = std::move(fn);
}
void ScriptedAdbBackend::on_shell_prefix(const std::string& prefix, Scripted<std::string> reply) {
  on_shell_prefix(prefix, [reply](const std::string&, const std::string&) { return unwrap(reply); });
}
void ScriptedAdbBackend::on_shell_for(const std::string& serial, const std::string& command,
                                      Scripted<std::string> reply) {
  on_shell_sequence_for(serial, command, {std::move(reply)});
}
void ScriptedAdbBackend::on_shell_sequence_for(const std::string& serial, const std::string& command,
                                               std::vector<Scripted<std::string>> replies) {
  if (replies.empty()) throw std::invalid_argument("a sequence needs at least one reply");
  std::lock_guard lock(mu_);
  shell_[{serial, command}] = Queue<std::string>{std::move(replies)};
}
void ScriptedAdbBackend::on_props(const std::string& serial, const DeviceProps& p) {
  on_shell_for(serial, "getprop ro.serialno", p.serial + "\n");
  on_shell_for(serial, "getprop ro.product.model", p.model + "\n");
  on_shell_for(serial, "getprop ro.product.manufacturer", p.manufacturer + "\n");
  on_shell_for(serial, "getprop ro.build.version.release", p.android_version + "\n");
  on_shell_for(serial, "getprop ro.build.version.sdk", std::to_string(p.sdk) + "\n");
}
void ScriptedAdbBackend::on_unscripted_shell(ShellFn fn) {
  std::lock_guard lock(mu_);
  unscripted_ = std::move(fn);
}

void ScriptedAdbBackend::on_devices(std::vector<Scripted<std::vector<DeviceEntry>>> replies) {
  std::lock_guard lock(mu_);
  devices_ = Queue<std::vector<DeviceEntry>>{std::move(replies)};
}
void ScriptedAdbBackend::on_connect(const std::string& target, std::vector<Scripted<DeviceEntry>> replies) {
  std::lock_guard lock(mu_);
  connect_[target] = Queue<DeviceEntry>{std::move(replies)};
}
void ScriptedAdbBackend::on_connect_until(const std::string& target, std::vector<ConnectStage> stages,
                                          Scripted<DeviceEntry> result) {
  std::lock_guard lock(mu_);
  connect_until_.insert_or_assign(target, StagedResult{std::move(stages), std::move(result)});
}
void ScriptedAdbBackend::on_switch_to_tcp(const std::string& target, std::vector<ConnectStage> stages,
                                          Scripted<DeviceEntry> result) {
  std::lock_guard lock(mu_);
  switch_.insert_or_assign(target, StagedResult{std::move(stages), std::move(result)});
}
void ScriptedAdbBackend::on_pair(const std::string& target, Scripted<std::optional<std::string>> result) {
  std::lock_guard lock(mu_);
  pair_.insert_or_assign(target, std::move(result));
}
void ScriptedAdbBackend::on_install(const std::string& serial, std::vector<Scripted<std::string>> replies) {
  std::lock_guard lock(mu_);
  install_[serial] = Queue<std::string>{std::move(replies)};
}
void ScriptedAdbBackend::on_uninstall(const std::string& package, std::vector<Scripted<std::string>> replies) {
  std::lock_guard lock(mu_);
  uninstall_[package] = Queue<std::string>{std::move(replies)};
}
void ScriptedAdbBackend::on_screencap(const std::string& serial, Scripted<Bytes> reply) {
  std::lock_guard lock(mu_);
  screencap_.insert_or_assign(serial, std::move(reply));
}
void ScriptedAdbBackend::on_reboot(const std::string& serial, std::optional<AdbError> error) {
  std::lock_guard lock(mu_);
  reboot_[serial] = std::move(error);
}
void ScriptedAdbBackend::on_every_call(std::function<void(const Call&)> hook) {
  std::lock_guard lock(mu_);
  hook_ = std::move(hook);
}

std::vector<ScriptedAdbBackend::Call> ScriptedAdbBackend::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}
std::vector<ScriptedAdbBackend::Call> ScriptedAdbBackend::calls_of(const std::string& op) const {
  std::vector<Call> out;
  for (auto& c : calls())
    if (c.op == op) out.push_back(c);
  return out;
}
std::vector<std::string> ScriptedAdbBackend::shell_commands(const std::string& serial) const {
  std::vector<std::string> out;
  for (auto& c : calls())
    if (c.op == "shell" && (serial.empty() || c.serial == serial)) out.push_back(c.detail);
  return out;
}
std::vector<ScriptedAdbBackend::Call> ScriptedAdbBackend::unexpected() const {
  std::lock_guard lock(mu_);
  return unexpected_;
}
void ScriptedAdbBackend::clear_calls() {
  std::lock_guard lock(mu_);
  calls_.clear();
  unexpected_.clear();
}

ScriptedAdbBackend::Call ScriptedAdbBackend::record(Call call) {
  std::function<void(const Call&)> hook;
  {
    std::lock_guard lock(mu_);
    calls_.push_back(call);
    hook = hook_;
  }
  if (hook) hook(call);
  return call;
}

void ScriptedAdbBackend::mark_unexpected(const Call& call) {
  std::lock_guard lock(mu_);
  unexpected_.push_back(call);
}

std::vector<DeviceEntry> ScriptedAdbBackend::adb_devices() {
  auto call = record({"devices", "", ""});
  std::optional<Scripted<std::vector<DeviceEntry>>> reply;
  {
    std::lock_guard lock(mu_);
    if (devices_) reply = devices_->take();
  }
  if (!reply) return {};
  return unwrap(std::move(*reply));
}

DeviceEntry ScriptedAdbBackend::adb_connect(const std::string& host, std::uint16_t port) {
  auto call = record({"connect", target_of(host, port), ""});
  std::optional<Scripted<DeviceEntry>> reply;
  {
    std::lock_guard lock(mu_);
    if (auto it = connect_.find(call.serial); it != connect_.end()) reply = it->second.take();
  }
  if (!reply) {
    mark_unexpected(call);
    throw_adb(AdbError::connect_failed("failed to connect to '" + call.serial + "': Connection refused"));
  }
  return unwrap(std::move(*reply));
}

namespace {
template <typename Map>
DeviceEntry staged(std::mutex& mu, Map& m, const std::string& target, const ConnectProgress& progress, bool& found) {
  std::vector<ConnectStage> stages;
  std::optional<Scripted<DeviceEntry>> result;
  {
    std::lock_guard lock(mu);
    if (auto it = m.find(target); it != m.end()) {
      stages = it->second.stages;
      result = it->second.result;
    }
  }
  found = result.has_value();
  if (!found) return {};
  for (auto s : stages)
    if (progress) progress(s);
  return unwrap(std::move(*result));
}
}  // namespace

DeviceEntry ScriptedAdbBackend::adb_connect_until(const std::string& host, std::uint16_t port,
                                                  std::chrono::nanoseconds wait, const ConnectProgress& progress) {
  auto call = record({"connect_until", target_of(host, port), "", wait});
  bool found;
  auto e = staged(mu_, connect_until_, call.serial, progress, found);
  if (found) return e;
  mark_unexpected(call);
  if (progress) progress(ConnectStage::connecting);
  throw_adb(AdbError::connect_failed("failed to connect to '" + call.serial + "': Connection refused"));
}

std::optional<std::string> ScriptedAdbBackend::adb_pair(const std::string& host, std::uint16_t port,
                                                        const std::string&) {
  auto call = record({"pair", target_of(host, port), ""});
  std::optional<Scripted<std::optional<std::string>>> reply;
  {
    std::lock_guard lock(mu_);
    if (auto it = pair_.find(call.serial); it != pair_.end()) reply = it->second;
  }
  if (!reply) {
    mark_unexpected(call);
    throw_adb(AdbError::pair_failed());
  }
  return unwrap(std::move(*reply));
}

DeviceEntry ScriptedAdbBackend::adb_switch_to_tcp(const std::string& host, std::uint16_t port,
                                                  std::chrono::nanoseconds wait, const ConnectProgress& progress) {
  auto call = record({"switch_to_tcp", target_of(host, port), "", wait});
  bool found;
  auto e = staged(mu_, switch_, call.serial, progress, found);
  if (found) return e;
  mark_unexpected(call);
  if (progress) progress(ConnectStage::tcpip);
  throw_adb(AdbError::wireless_error(WirelessErrorKind::connect_refused));
}

std::string ScriptedAdbBackend::adb_install(const std::string& serial, const std::filesystem::path& apk,
                                            bool allow_downgrade) {
  auto call = record({"install", serial, (allow_downgrade ? "-d " : "") + apk.string()});
  std::optional<Scripted<std::string>> reply;
  {
    std::lock_guard lock(mu_);
    if (auto* q = find_for(install_, serial)) reply = q->take();
  }
  if (!reply) {
    mark_unexpected(call);
    return "Performing Streamed Install\nSuccess\n";
  }
  return unwrap(std::move(*reply));
}

std::string ScriptedAdbBackend::adb_shell(const std::string& serial, const std::string& command,
                                          std::chrono::nanoseconds timeout) {
  auto call = record({"shell", serial, command, timeout});
  std::optional<Scripted<std::string>> reply;
  ShellFn fn;
  {
    std::lock_guard lock(mu_);
    if (auto it = shell_.find({serial, command}); it != shell_.end()) {
      reply = it->second.take();
    } else if (auto f = shell_fns_.find({"", command}); f != shell_fns_.end()) {
      fn = f->second;
    } else if (auto it2 = shell_.find({"", command}); it2 != shell_.end()) {
      reply = it2->second.take();
    } else {
      std::size_t best = 0;
      for (auto& [prefix, pf] : shell_prefixes_)
        if (command.starts_with(prefix) && prefix.size() >= best) {
          best = prefix.size();
          fn = pf;
        }
    }
  }
  if (reply) return unwrap(std::move(*reply));
  if (fn) return fn(serial, command);
  mark_unexpected(call);
  ShellFn fallback;
  {
    std::lock_guard lock(mu_);
    fallback = unscripted_;
  }
  return fallback ? fallback(serial, command) : not_found_text(command);
}

std::string ScriptedAdbBackend::adb_uninstall(const std::string& serial, const std::string& package) {
  auto call = record({"uninstall", serial, package});
  std::optional<Scripted<std::string>> reply;
  {
    std::lock_guard lock(mu_);
    if (auto* q = find_for(uninstall_, package)) reply = q->take();
  }
  if (!reply) {
    mark_unexpected(call);
    return "Success\n";
  }
  return unwrap(std::move(*reply));
}

Bytes ScriptedAdbBackend::adb_screencap(const std::string& serial) {
  auto call = record({"screencap", serial, ""});
  std::optional<Scripted<Bytes>> reply;
  {
    std::lock_guard lock(mu_);
    if (auto* r = find_for(screencap_, serial)) reply = *r;
  }
  if (!reply) {
    mark_unexpected(call);
    throw_adb(AdbError::io("no output"));
  }
  return unwrap(std::move(*reply));
}

void ScriptedAdbBackend::adb_reboot(const std::string& serial) {
  auto call = record({"reboot", serial, ""});
  std::optional<std::optional<AdbError>> reply;
  {
    std::lock_guard lock(mu_);
    if (auto* r = find_for(reboot_, serial)) reply = *r;
  }
  if (!reply) {
    mark_unexpected(call);
    return;
  }
  if (*reply) throw_adb(**reply);
}

}  // namespace tarsel::testing
