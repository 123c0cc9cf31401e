#pragma once
// What stands in the way of making the launcher app device owner: the owner,
// extra users, signed-in accounts on user 0, and the installed launcher version.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "device/adb/adb_backend.h"
#include "provisioning/launcher/launcher_app.h"

namespace tarsel {

struct PrecheckReport {
  std::vector<std::string> account_types;
  std::optional<std::string> other_owner;
  std::optional<std::string> app_installed_version;
  std::uint32_t accounts = 0;
  std::uint32_t extra_users = 0;
  bool already_owner = false;

  bool operator==(const PrecheckReport&) const = default;
};

// The four outputs read into a report (no adb involved).
PrecheckReport build_precheck_report(std::string_view owners, std::string_view users, std::string_view accounts,
                                     std::string_view package);
// Runs the four read-only commands; the first adb failure is thrown (AdbFailure).
PrecheckReport precheck_device(AdbBackend& adb, const std::string& serial, const CommandReporter& report);

// {alreadyOwner, otherOwner|null, accounts, accountTypes, extraUsers, appInstalledVersion|null}
Json serialize_precheck_report(const PrecheckReport& report);

}  // namespace tarsel
