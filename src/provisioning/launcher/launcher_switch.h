#pragma once
// Making the launcher app a TV's home app and giving the TV its own home back.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "device/action_outcome.h"
#include "device/adb/adb_backend.h"

namespace tarsel {

struct LauncherState {
  std::optional<std::string> current;
  bool is_ours = false;
  std::optional<std::string> recorded;
  bool device_owner = false;
};
// {"current","isOurs","recorded","deviceOwner"}
Json serialize_launcher_state(const LauncherState& state);

std::optional<std::string> parse_resolved_home_activity(std::string_view output);
std::string normalize_component(std::string_view component);
struct LaunchJudgement {
  OutcomeStatus status = OutcomeStatus::ok;
  std::optional<std::string> code;
};
LaunchJudgement classify_launch_output(std::string_view output);

// These throw AdbFailure.
bool home_activity_is(AdbBackend& adb, const std::string& serial, std::string_view component);
std::vector<std::string> list_home_activities(AdbBackend& adb, const std::string& serial);
LauncherState read_launcher_state(AdbBackend& adb, const std::string& serial,
                                  const std::filesystem::path& records_path);

ActionOutcome launcher_on_action(AdbBackend& adb, const std::string& serial, const std::filesystem::path& records_path);
ActionOutcome launcher_off_action(AdbBackend& adb, const std::string& serial,
                                  const std::filesystem::path& records_path);

}  // namespace tarsel
