#include "provisioning/pipeline/pipeline.h"

#include "provisioning/launcher/launcher_app.h"
#include "provisioning/launcher/launcher_constants.h"
#include "provisioning/pipeline/device_owner_reply.h"
#include "provisioning/pipeline/precheck.h"
#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

std::optional<std::string> cut(std::string_view text) { return tvtext::trimmed_cut(text, kStepDetailMaxChars); }

std::string accounts_note(const PrecheckReport& r) {
  std::string joined;
  for (const auto& t : r.account_types) joined += (joined.empty() ? "" : ",") + t;
  if (joined.empty()) joined = "-";
  return "accounts " + std::to_string(r.accounts) + " (" + joined +
         "): factory reset the TV and set it up as a basic TV (no Google sign-in)";
}

OutcomeStatus timeout_status(StepId id) {
  switch (id) {
    case StepId::precheck:
    case StepId::grant:
    case StepId::verify: return OutcomeStatus::warn;
    default: return OutcomeStatus::fail;
  }
}

struct Completed {
  OutcomeStatus status = OutcomeStatus::ok;
  std::optional<std::string> code;
  std::optional<std::string> detail;
  std::optional<AccountsInfo> accounts;
};

struct Run {
  Run(AdbBackend& adb, const ProvisionJob& job, const CommandCallback& on_command)
      : adb_(adb), job_(job), on_command_(on_command) {}

  void report(std::string_view label) {
    last_command_ = std::string(label);
    if (on_command_) on_command_(current_, label);
  }
  std::string shell(std::string_view label, std::string_view command) {
    report(label);
    return adb_.adb_shell_auto(job_.serial, std::string(command));
  }

  Completed run_step(StepId id) {
    switch (id) {
      case StepId::props: return props();
      case StepId::precheck: return precheck();
      case StepId::install: return install();
      case StepId::device_owner: return device_owner();
      case StepId::grant: return grant();
      case StepId::launch: return launch();
      case StepId::verify: return verify();
    }
    return {};
  }

  Completed props() {
    report("getprop");
    DeviceProps p = adb_.adb_device_props(job_.serial);
    Completed c;
    c.detail = p.manufacturer + " " + p.model + " \xC2\xB7 Android " + p.android_version;
    props_ = std::move(p);
    return c;
  }

  Completed precheck() {
    PrecheckReport r = precheck_device(adb_, job_.serial, [this](std::string_view l) { report(l); });
    Completed c;
    auto note = [&]() -> std::optional<std::string> {
      if (r.accounts == 0) return std::nullopt;
      return accounts_note(r);
    };
    if (r.already_owner) {
      c.detail = note();
    } else if (r.other_owner) {
      c = {OutcomeStatus::warn, "other_owner", note(), std::nullopt};
    } else if (r.accounts != 0) {
      c = {OutcomeStatus::warn, "accounts_present", accounts_note(r), std::nullopt};
    } else if (r.extra_users != 0) {
      c = {OutcomeStatus::warn, "users_present", std::nullopt, std::nullopt};
    }
    report_ = std::move(r);
    return c;
  }

  Completed install() {
    try {
      auto step = install_launcher_apk(adb_, job_.serial, job_.apk_path, false, job_.apk_version_code,
                                       [this](std::string_view l) { report(l); });
      return {step.status, step.code, cut(step.text), std::nullopt};
    } catch (const AdbFailure&) {
      // The failure is the install's own, not the read-back's that followed it.
      last_command_ = "install";
      throw;
    }
  }

  Completed device_owner() {
    if (report_ && report_->already_owner) {
      last_command_.reset();
      return {OutcomeStatus::ok, std::nullopt, "already device owner", std::nullopt};
    }
    try {
      AccountsInfo info = parse_accounts(shell("dumpsys account", launcher::kAccountListing));
      if (info.before != 0) {
        auto detail = tvtext::cut_chars(format_accounts_detail(info), kStepDetailMaxChars);
        return {OutcomeStatus::fail, "accounts_present", detail, std::move(info)};
      }
    } catch (const AdbFailure& f) {
      if (f.error().kind != AdbError::Kind::Timeout) throw;
      // A listing that timed out counts as no accounts.
    }
    std::string out = shell("dpm set-device-owner", launcher::kSetDeviceOwner);
    Completed c;
    c.detail = cut(out);
    c.code = device_owner_refusal(out);
    if (c.code) c.status = OutcomeStatus::fail;
    return c;
  }

  Completed grant() {
    std::string out = shell("pm grant", launcher::kGrantSecureSettings);
    if (tvtext::trim(out).empty()) return {};
    return {OutcomeStatus::warn, "grant_failed", cut(out), std::nullopt};
  }

  Completed launch() {
    shell("am force-stop", launcher::kForceStop);
    std::string out = shell("am start", build_launch_command(job_.activation_code, job_.install_id));
    Completed c;
    if (job_.activation_code && !job_.activation_code->empty())
      c.detail = cut(tvtext::replace_all(out, *job_.activation_code, "******"));
    else
      c.detail = cut(out);
    if (tvtext::contains(out, "Error") || tvtext::contains(out, "Exception")) {
      c.status = OutcomeStatus::fail;
      c.code = "launch_failed";
    }
    return c;
  }

  Completed verify() {
    std::string out = shell("cmd package resolve-activity", launcher::kResolveHome);
    Completed c;
    c.detail = cut(out);
    auto last = tvtext::last_nonempty_line(out);
    if (!last || !last->starts_with(std::string(launcher::kPackage) + "/")) {
      c.status = OutcomeStatus::warn;
      c.code = "home_not_set";
    }
    return c;
  }

  AdbBackend& adb_;
  const ProvisionJob& job_;
  const CommandCallback& on_command_;
  StepId current_ = StepId::props;
  std::optional<std::string> last_command_;
  std::optional<DeviceProps> props_;
  std::optional<PrecheckReport> report_;
};

}  // namespace

bool is_valid_activation_code(std::string_view code) {
  if (code.size() != 6) return false;
  for (char c : code) {
    bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'O';
    bool digit = c >= '2' && c <= '9';
    if (!letter && !digit) return false;
  }
  return true;
}

bool is_valid_install_id(std::string_view id) {
  if (id.size() < 16 || id.size() > 64) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string build_launch_command(const std::optional<std::string>& code, const std::optional<std::string>& install_id) {
  std::string cmd(launcher::kLaunch);
  if (code && install_id && is_valid_activation_code(*code) && is_valid_install_id(*install_id))
    cmd += " --es iptv.activation_code " + *code + " --es iptv.install_id " + *install_id;
  return cmd;
}

ProvisionResult run_provisioning(AdbBackend& adb, const ProvisionJob& job, const std::vector<StepId>& steps,
                                 ProvisionMode mode, const StepCallback& on_step, const CommandCallback& on_command) {
  Run run(adb, job, on_command);
  ProvisionResult result;
  result.serial = job.serial;
  bool stop = false;
  for (StepId id : steps) {
    auto start = StepClock::now();
    StepRecord record;
    if (stop) {
      record = build_step_record(id, start, OutcomeStatus::skipped, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt);
    } else {
      run.current_ = id;
      run.last_command_.reset();
      try {
        Completed c = run.run_step(id);
        record = build_step_record(id, start, c.status, c.code, std::move(c.detail), run.last_command_, std::nullopt,
                                   std::move(c.accounts));
        stop = c.status == OutcomeStatus::fail &&
               (id == StepId::install || (id == StepId::device_owner && mode == ProvisionMode::retry));
      } catch (const AdbFailure& f) {
        const AdbError& e = f.error();
        auto detail = tvtext::trimmed_cut(adb_error_display(e), kStepDetailMaxChars);
        if (e.kind == AdbError::Kind::Timeout) {
          record = build_step_record(id, start, timeout_status(id), "timeout", std::move(detail), run.last_command_,
                                     e.secs, std::nullopt);
          stop = id == StepId::props || id == StepId::install ||
                 (id == StepId::device_owner && mode == ProvisionMode::retry);
        } else {
          record = build_step_record(id, start, OutcomeStatus::fail, std::string(adb_error_outcome_code(e)),
                                     std::move(detail), run.last_command_, std::nullopt, std::nullopt);
          stop = true;
        }
      }
    }
    if (on_step) on_step(record);
    result.steps.push_back(std::move(record));
  }
  result.props = run.props_;
  for (const auto& s : result.steps)
    if (s.status == OutcomeStatus::fail) result.ok = false;
  return result;
}

}  // namespace tarsel
