#include "provisioning/pipeline/precheck.h"

#include "core/text_lines.h"
#include "provisioning/launcher/launcher_constants.h"
#include "provisioning/pipeline/accounts.h"
#include "provisioning/tv_text.h"

namespace tarsel {

PrecheckReport build_precheck_report(std::string_view owners, std::string_view users, std::string_view accounts,
                                     std::string_view package) {
  PrecheckReport r;
  if (auto admin = parse_device_owner_admin(owners)) {
    if (admin->starts_with(std::string(launcher::kPackage) + "/"))
      r.already_owner = true;
    else
      r.other_owner = *admin;
  }
  std::uint32_t count = 0;
  for (std::size_t pos = users.find("UserInfo{"); pos != std::string_view::npos; pos = users.find("UserInfo{", pos + 9))
    ++count;
  r.extra_users = count == 0 ? 0 : count - 1;
  auto info = parse_accounts(accounts);
  r.accounts = info.before;
  r.account_types = std::move(info.types);
  for (auto line : split_lines(package)) {
    auto t = tvtext::trim(line);
    if (t.starts_with("versionName=")) {
      r.app_installed_version = std::string(tvtext::trim(t.substr(12)));
      break;
    }
  }
  return r;
}

PrecheckReport precheck_device(AdbBackend& adb, const std::string& serial, const CommandReporter& report) {
  report("dpm list-owners");
  std::string owners = adb.adb_shell_auto(serial, std::string(launcher::kOwnerListing));
  report("pm list users");
  std::string users = adb.adb_shell_auto(serial, std::string(launcher::kUserListing));
  report("dumpsys account");
  std::string accounts = adb.adb_shell_auto(serial, std::string(launcher::kAccountListing));
  report("dumpsys package");
  std::string package = adb.adb_shell_auto(serial, std::string(launcher::kPackageListing));
  return build_precheck_report(owners, users, accounts, package);
}

Json serialize_precheck_report(const PrecheckReport& r) {
  Json j = Json::object();
  j["alreadyOwner"] = r.already_owner;
  j["otherOwner"] = or_null(r.other_owner);
  j["accounts"] = r.accounts;
  j["accountTypes"] = Json::array();
  for (const auto& t : r.account_types) j["accountTypes"].push_back(t);
  j["extraUsers"] = r.extra_users;
  j["appInstalledVersion"] = or_null(r.app_installed_version);
  return j;
}

}  // namespace tarsel
