#pragma once
// Realistic TV answers for the scripted backend, one provisioning-ready TV
// per serial, so each test changes only what its case is about.
#include <string>

#include "support/scripted_adb_backend.h"
#include "test_names.h"

namespace tarsel::testing {

inline const std::string kOwnersNone = "no owners\n";
inline const std::string kOwnersLauncher =
    "1 owner:\nUser  0: admin=dev.morvane.iptv/.app.device.IptvDeviceAdminReceiver,DeviceOwner\n";
inline const std::string kUsersOne = "Users:\n\tUserInfo{0:Owner:c13} running\n";
inline const std::string kAccountsNone = "User UserInfo{0}:\n  Accounts: 0\n";
inline const std::string kAccountsGoogle = "User UserInfo{0}:\n  Accounts: 1\n    Account {type=com.google}\n";
inline const std::string kPackageAbsent = "";
inline std::string package_listing(std::uint64_t code, const std::string& name = "1.2.0") {
  return "  Package [dev.morvane.iptv] (4b3c2a1):\n    versionCode=" + std::to_string(code) +
         " minSdk=21 targetSdk=30\n    versionName=" + name + "\n    User 0: installed=true enabled=0\n";
}
inline const std::string kOwnerSet =
    "Success: Device owner set to package ComponentInfo{dev.morvane.iptv/"
    "dev.morvane.iptv.app.device.IptvDeviceAdminReceiver}\nActive admin set to component "
    "{dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver}\n";
inline const std::string kLaunchOk =
    "Starting: Intent { act=android.intent.action.MAIN cat=[android.intent.category.HOME] "
    "cmp=dev.morvane.iptv/.app.MainActivity }\nStatus: ok\nLaunchState: COLD\nActivity: "
    "dev.morvane.iptv/.app.MainActivity\nTotalTime: 812\nWaitTime: 815\nComplete\n";
inline const std::string kResolveLauncher =
    "priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=true\ndev.morvane.iptv/.app.MainActivity\n";
inline const std::string kResolveChooser =
    "priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=false\n"
    "android/com.android.internal.app.ResolverActivity\n";
inline const std::string kInstallOk =
    "Performing Push Install\n/tmp/x.apk: 1 file pushed.\n\tpkg: /data/local/tmp/x.apk\nSuccess\n";

// A clean TV that provisions fully: no owner, one user, no accounts, the
// launcher absent until the install, then installed with `code`.
inline void script_clean_tv(ScriptedAdbBackend& tv, const std::string& serial, std::uint64_t code = 120) {
  tv.on_props(serial, DeviceProps{"HW-" + serial, "Bravia 4K", "Sony", "11", 30});
  tv.on_shell_for(serial, s(launcher::kOwnerListing), kOwnersNone);
  tv.on_shell_for(serial, s(launcher::kUserListing), kUsersOne);
  tv.on_shell_for(serial, s(launcher::kAccountListing), kAccountsNone);
  tv.on_shell_sequence_for(serial, s(launcher::kPackageListing), {kPackageAbsent, package_listing(code)});
  tv.on_install(serial, {kInstallOk});
  tv.on_shell_for(serial, s(launcher::kSetDeviceOwner), kOwnerSet);
  tv.on_shell_for(serial, s(launcher::kGrantSecureSettings), "");
  tv.on_shell_for(serial, s(launcher::kForceStop), "");
  tv.on_shell_prefix(s(launcher::kLaunch), kLaunchOk);
  tv.on_shell_for(serial, s(launcher::kResolveHome), kResolveLauncher);
}

}  // namespace tarsel::testing

namespace tarsel {
using testing::ScriptedAdbBackend;
}  // namespace tarsel
