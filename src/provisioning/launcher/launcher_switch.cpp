#include "provisioning/launcher/launcher_switch.h"

#include "core/text_lines.h"
#include "provisioning/launcher/launcher_app.h"
#include "provisioning/launcher/launcher_constants.h"
#include "provisioning/launcher/launcher_records.h"
#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

bool is_ours(std::string_view component) { return component_package(component) == launcher::kPackage; }

std::optional<std::string> first_other_home(AdbBackend& adb, const std::string& serial) {
  for (auto& c : list_home_activities(adb, serial))
    if (!is_ours(c)) return c;
  return std::nullopt;
}

ActionOutcome records_failure(const std::string& serial, const std::exception& e) {
  return action_outcome_from_adb_error(serial, AdbError::io(e.what()));
}

}  // namespace

Json serialize_launcher_state(const LauncherState& s) {
  Json j = Json::object();
  j["current"] = or_null(s.current);
  j["isOurs"] = s.is_ours;
  j["recorded"] = or_null(s.recorded);
  j["deviceOwner"] = s.device_owner;
  return j;
}

std::optional<std::string> parse_resolved_home_activity(std::string_view output) {
  auto last = tvtext::last_nonempty_line(output);
  if (!last || !is_valid_component(*last) || *last == launcher::kChooserComponent) return std::nullopt;
  return std::string(*last);
}

std::string normalize_component(std::string_view c) {
  auto slash = c.find('/');
  if (slash == std::string_view::npos || slash + 1 >= c.size() || c[slash + 1] != '.') return std::string(c);
  auto pkg = c.substr(0, slash);
  return std::string(pkg) + "/" + std::string(pkg) + std::string(c.substr(slash + 1));
}

LaunchJudgement classify_launch_output(std::string_view out) {
  if (tvtext::contains(out, "Error") || tvtext::contains(out, "Exception"))
    return {OutcomeStatus::fail, "launch_failed"};
  return {};
}

bool home_activity_is(AdbBackend& adb, const std::string& serial, std::string_view component) {
  auto got = parse_resolved_home_activity(adb.adb_shell_auto(serial, std::string(launcher::kResolveHome)));
  return got && normalize_component(*got) == normalize_component(component);
}

std::vector<std::string> list_home_activities(AdbBackend& adb, const std::string& serial) {
  std::vector<std::string> out;
  const std::string listing = adb.adb_shell_auto(serial, std::string(launcher::kQueryHome));
  for (auto line : split_lines(listing)) {
    auto t = tvtext::trim(line);
    if (t.empty() || tvtext::contains(t, "=") || t.starts_with(".") || !is_valid_component(t)) continue;
    out.emplace_back(t);
  }
  return out;
}

LauncherState read_launcher_state(AdbBackend& adb, const std::string& serial,
                                  const std::filesystem::path& records_path) {
  LauncherState s;
  s.current = parse_resolved_home_activity(adb.adb_shell_auto(serial, std::string(launcher::kResolveHome)));
  s.is_ours = s.current && is_ours(*s.current);
  s.device_owner = launcher_is_device_owner(adb, serial);
  std::string key = launcher_record_key(adb, serial);
  if (auto rec = lookup_launcher_record(records_path, key)) s.recorded = rec->previous;
  return s;
}

ActionOutcome launcher_on_action(AdbBackend& adb, const std::string& serial,
                                 const std::filesystem::path& records_path) {
  try {
    if (!parse_installed_app_version(adb.adb_shell_auto(serial, std::string(launcher::kPackageListing))))
      return action_outcome_fail(serial, "not_installed");
    std::string key = launcher_record_key(adb, serial);
    LauncherState state = read_launcher_state(adb, serial, records_path);
    std::optional<std::string> remember;
    if (state.current && !state.is_ours)
      remember = state.current;
    else if (!state.recorded)
      remember = first_other_home(adb, serial);
    if (remember) {
      try {
        store_launcher_record(records_path, key, *remember);
      } catch (const LauncherRecordsError& e) {
        return records_failure(serial, e);
      }
    }
    std::string set_out = set_home_activity(adb, serial, launcher::kHomeComponent);
    adb.adb_shell_auto(serial, std::string(launcher::kForceStop));
    std::string launch_out = adb.adb_shell_auto(serial, std::string(launcher::kLaunch));
    if (classify_launch_output(launch_out).status == OutcomeStatus::fail)
      return action_outcome_with_detail(action_outcome_fail(serial, "launch_failed"), launch_out);
    if (!home_activity_is(adb, serial, launcher::kHomeComponent))
      return action_outcome_with_detail(action_outcome_warn(serial, "home_not_set"), set_out);
    return action_outcome_ok(serial);
  } catch (const AdbFailure& f) {
    return action_outcome_from_adb_error(serial, f.error());
  }
}

ActionOutcome launcher_off_action(AdbBackend& adb, const std::string& serial,
                                  const std::filesystem::path& records_path) {
  try {
    std::string key = launcher_record_key(adb, serial);
    LauncherState state = read_launcher_state(adb, serial, records_path);
    if (state.device_owner) return action_outcome_fail(serial, "device_owner_pins_home");
    std::optional<std::string> target = state.recorded;
    if (!target) target = first_other_home(adb, serial);
    if (!target) return action_outcome_fail(serial, "no_previous_launcher");
    std::string set_out = set_home_activity(adb, serial, *target);
    adb.adb_shell_auto(serial, std::string(launcher::kStartHome));
    if (!home_activity_is(adb, serial, *target))
      return action_outcome_with_detail(action_outcome_fail(serial, "restore_failed"), set_out);
    try {
      remove_launcher_record(records_path, key);
    } catch (const LauncherRecordsError& e) {
      return records_failure(serial, e);
    }
    return action_outcome_ok(serial);
  } catch (const AdbFailure& f) {
    return action_outcome_from_adb_error(serial, f.error());
  }
}

}  // namespace tarsel
