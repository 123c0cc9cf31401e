#pragma once
// Installing and removing the launcher app on one TV, and the small readers
// and writers of TV state that these actions and the launcher switch share.
// Everything runs on the calling thread through the backend.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/action_outcome.h"
#include "device/adb/adb_backend.h"

namespace tarsel {

// Given the short label of each adb command just before it runs.
using CommandReporter = std::function<void(std::string_view)>;
void command_report_noop(std::string_view label);

struct InstalledAppVersion {
  std::optional<std::string> version_name;
  std::uint64_t version_code = 0;

  bool operator==(const InstalledAppVersion&) const = default;
};
// {"versionName": text|null, "versionCode": n}
Json serialize_installed_app_version(const InstalledAppVersion& v);

struct InstallStepResult {
  OutcomeStatus status = OutcomeStatus::ok;  // ok or fail
  std::optional<std::string> code;           // present exactly on fail
  std::string text;                          // not yet cut
};

bool is_valid_package_name(std::string_view text);
bool is_valid_component(std::string_view text);
// The text before the first "/" (the whole text without one).
std::string_view component_package(std::string_view component);

std::optional<InstalledAppVersion> parse_installed_app_version(std::string_view listing);
std::optional<std::string> parse_device_owner_admin(std::string_view listing);

// Throw AdbFailure on an adb failure.
bool launcher_is_device_owner(AdbBackend& adb, const std::string& serial);
// Refuses an invalid component (Io "invalid component") before anything runs.
std::string set_home_activity(AdbBackend& adb, const std::string& serial, std::string_view component);
InstallStepResult install_launcher_apk(AdbBackend& adb, const std::string& serial, const std::filesystem::path& apk,
                                       bool allow_downgrade, std::optional<std::uint64_t> expected_version,
                                       const CommandReporter& report);

// The actions never throw an adb failure; it ends in the outcome.
ActionOutcome install_action(AdbBackend& adb, const std::string& serial, const std::filesystem::path& apk,
                             std::uint64_t apk_version_code);
ActionOutcome uninstall_action(AdbBackend& adb, const std::string& serial, const std::filesystem::path& records_path);

}  // namespace tarsel
