// Install, uninstall and the launcher switch against the scripted backend,
// with a real records file.
#include <gtest/gtest.h>

#include <fstream>

#include "provisioning/launcher/launcher_app.h"
#include "provisioning/launcher/launcher_records.h"
#include "provisioning/launcher/launcher_switch.h"
#include "provisioning/tv_scripts.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

Json outcome_json(const ActionOutcome& o) { return serialize_action_outcome(o); }

struct ActionsFixture : ::testing::Test {
  testing::TempDir dir;
  fs::path records = dir.path() / "data" / "launcher-records.json";
  ScriptedAdbBackend tv;
  void SetUp() override { tv.on_shell_for("TV", "getprop ro.serialno", s("HW1\n")); }
  std::size_t count(const std::string& cmd) const {
    auto c = tv.shell_commands("TV");
    return static_cast<std::size_t>(std::count(c.begin(), c.end(), cmd));
  }
};

TEST_F(ActionsFixture, InstallDowngradeFlagAndVerdicts) {
  struct Case {
    std::string installed;
    std::uint64_t apk;
    testing::Scripted<std::string> install;
    std::string read_back;
    bool downgrade;
    std::string want;
  } cases[] = {
      {testing::package_listing(120), 110, s("Success\n"), testing::package_listing(110), true,
       R"j({"serial":"TV","status":"ok"})j"},
      {testing::package_listing(110), 110, s("Success\n"), testing::package_listing(110), false,
       R"j({"serial":"TV","status":"ok"})j"},
      {testing::package_listing(110), 120, s("Success\n"), testing::package_listing(120), false,
       R"j({"serial":"TV","status":"ok"})j"},
      {"", 120, s("Success\n"), testing::package_listing(120), false, R"j({"serial":"TV","status":"ok"})j"},
      {"", 120, s("adb: failed to install /c/x.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n"), "", false,
       R"j({"serial":"TV","status":"fail","code":"insufficient_storage","detail":"adb: failed to install /c/x.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"})j"},
      {"", 120, s("INSTALL_FAILED_VERSION_DOWNGRADE\n"), testing::package_listing(130), false,
       R"j({"serial":"TV","status":"fail","code":"install_failed","detail":"INSTALL_FAILED_VERSION_DOWNGRADE · versionCode=130"})j"},
      // No "Success" line, no failure words, but the read-back matches.
      {"", 120, s("Performing Push Install\n"), testing::package_listing(120), false,
       R"j({"serial":"TV","status":"ok"})j"},
      {"", 120, AdbError::timeout("install", 140), testing::package_listing(120), false,
       R"j({"serial":"TV","status":"ok"})j"},
      {"", 120, AdbError::timeout("install", 140), "", false,
       R"j({"serial":"TV","status":"fail","code":"timeout","detail":"timeout: install (140 s)"})j"},
  };
  for (const auto& c : cases) {
    ScriptedAdbBackend tv;
    tv.on_shell_sequence_for("TV", s(L::kPackageListing), {c.installed, c.read_back});
    tv.on_install("TV", {c.install});
    EXPECT_EQ(outcome_json(install_action(tv, "TV", "/c/x.apk", c.apk)).dump(), c.want) << c.installed;
    ASSERT_EQ(tv.calls_of("install").size(), 1u);
    EXPECT_EQ(tv.calls_of("install")[0].detail, c.downgrade ? "-d /c/x.apk" : "/c/x.apk");
  }
  ScriptedAdbBackend off;
  off.on_shell_for("TV", s(L::kPackageListing), AdbError::offline());
  EXPECT_EQ(outcome_json(install_action(off, "TV", "/c/x.apk", 1)).dump(),
            R"j({"serial":"TV","status":"fail","code":"offline","detail":"device offline"})j");
  EXPECT_TRUE(off.calls_of("install").empty());
}

TEST_F(ActionsFixture, UninstallClearsOwnerAndRestoresTheRecordedHome) {
  store_launcher_record(records, "HW1", "com.tv.home/.Home");
  tv.on_shell_sequence_for("TV", s(L::kOwnerListing),
                           {testing::kOwnersLauncher, testing::kOwnersLauncher, testing::kOwnersNone});
  tv.on_shell_for("TV", s(L::kClearOwnerBroadcast), "Broadcast completed: result=0\n");
  tv.on_shell_for("TV", s(L::kRemoveAdmin), "Success: Admin removed\n");
  tv.on_uninstall("dev.morvane.iptv", {s("Success\n")});
  tv.on_shell_for("TV", "cmd package set-home-activity com.tv.home/.Home", "Success\n");
  EXPECT_EQ(outcome_json(uninstall_action(tv, "TV", records)).dump(), R"j({"serial":"TV","status":"ok"})j");
  EXPECT_EQ(count(s(L::kOwnerListing)), 3u);
  EXPECT_EQ(count(s(L::kRemoveAdmin)), 1u);
  EXPECT_EQ(lookup_launcher_record(records, "HW1"), std::nullopt);
  EXPECT_TRUE(tv.unexpected().empty());
}

TEST_F(ActionsFixture, UninstallVerdicts) {
  struct Case {
    std::string out, want;
  } cases[] = {
      {"Failure [DELETE_FAILED_INTERNAL_ERROR]",
       R"j({"serial":"TV","status":"fail","code":"not_installed","detail":"Failure [DELETE_FAILED_INTERNAL_ERROR]"})j"},
      {"Failure [DELETE_FAILED_DEVICE_POLICY_MANAGER]",
       R"j({"serial":"TV","status":"fail","code":"device_owner_locked","detail":"Failure [DELETE_FAILED_DEVICE_POLICY_MANAGER]"})j"},
      {"Failure [-1000]", R"j({"serial":"TV","status":"fail","code":"uninstall_failed","detail":"Failure [-1000]"})j"},
      {"Success\n", R"j({"serial":"TV","status":"ok"})j"},
  };
  for (const auto& c : cases) {
    ScriptedAdbBackend tv;
    tv.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
    tv.on_shell_for("TV", "getprop ro.serialno", s(""));
    tv.on_uninstall("", {c.out});
    EXPECT_EQ(outcome_json(uninstall_action(tv, "TV", records)).dump(), c.want);
  }
  EXPECT_FALSE(fs::exists(records));  // a successful uninstall without a record writes nothing
  // Still the owner after both ways of clearing it.
  ScriptedAdbBackend locked;
  locked.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersLauncher);
  locked.on_shell_for("TV", s(L::kClearOwnerBroadcast), "");
  locked.on_shell_for("TV", s(L::kRemoveAdmin), "java.lang.SecurityException: Admin is a device owner");
  EXPECT_EQ(outcome_json(uninstall_action(locked, "TV", records)).dump(),
            R"j({"serial":"TV","status":"fail","code":"device_owner_locked"})j");
  EXPECT_TRUE(locked.calls_of("uninstall").empty());
}

TEST_F(ActionsFixture, TamperedRecordNeverReachesTheShell) {
  fs::create_directories(records.parent_path());
  std::ofstream(records) << R"j({"HW1":{"previous":"a.b/.Home;reboot","recorded_at":1}})j";
  tv.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
  tv.on_shell_for("TV", s(L::kResolveHome), testing::kResolveLauncher);
  // Off: the recorded component fails the check, nothing is set.
  EXPECT_EQ(outcome_json(launcher_off_action(tv, "TV", records)).dump(),
            R"j({"serial":"TV","status":"fail","code":"unknown","detail":"io: invalid component"})j");
  // Uninstall succeeds; the bad record is kept, and nothing was sent for it.
  tv.on_uninstall("", {s("Success\n")});
  EXPECT_EQ(outcome_json(uninstall_action(tv, "TV", records)).dump(), R"j({"serial":"TV","status":"ok"})j");
  for (const auto& cmd : tv.shell_commands("TV")) EXPECT_EQ(cmd.find("reboot"), std::string::npos) << cmd;
  for (const auto& cmd : tv.shell_commands("TV")) EXPECT_FALSE(cmd.starts_with("cmd package set-home")) << cmd;
  // Hostile texts straight from a TV's query output are dropped too.
  tv.on_shell_for("TV", s(L::kQueryHome), "a.b/.X;reboot\n$(reboot)/x\n'a.b/.Y'\nc.d/.Home\n");
  EXPECT_EQ(list_home_activities(tv, "TV"), (std::vector<std::string>{"c.d/.Home"}));
}

TEST_F(ActionsFixture, LauncherOnThenOffRestoresTheRecordedHome) {
  // On: the TV's own home is current; it is recorded, then the launcher is set.
  tv.on_shell_for("TV", s(L::kPackageListing), testing::package_listing(120));
  tv.on_shell_sequence_for("TV", s(L::kResolveHome),
                           {s("com.tv.home/.Home\n"), testing::kResolveLauncher, testing::kResolveLauncher,
                            s("com.tv.home/com.tv.home.Home\n")});
  tv.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
  tv.on_shell_for("TV", s(L::kSetHomePrefix) + s(L::kHomeComponent), "Success\n");
  tv.on_shell_for("TV", s(L::kForceStop), "");
  tv.on_shell_for("TV", s(L::kLaunch), testing::kLaunchOk);
  EXPECT_EQ(outcome_json(launcher_on_action(tv, "TV", records)).dump(), R"j({"serial":"TV","status":"ok"})j");
  EXPECT_EQ(lookup_launcher_record(records, "HW1")->previous, "com.tv.home/.Home");
  // Off: back to the recorded one (compared after normalizing), record dropped.
  tv.on_shell_for("TV", "cmd package set-home-activity com.tv.home/.Home", "Success\n");
  tv.on_shell_for("TV", s(L::kStartHome), "");
  EXPECT_EQ(outcome_json(launcher_off_action(tv, "TV", records)).dump(), R"j({"serial":"TV","status":"ok"})j");
  EXPECT_EQ(lookup_launcher_record(records, "HW1"), std::nullopt);
  EXPECT_TRUE(tv.unexpected().empty());
}

TEST_F(ActionsFixture, LauncherOnCases) {
  // Not installed: nothing beyond the package listing.
  {
    ScriptedAdbBackend t;
    t.on_shell_for("TV", s(L::kPackageListing), "Package [dev.morvane.iptv] (1):\n versionName=1.0\n");
    EXPECT_EQ(outcome_json(launcher_on_action(t, "TV", records)).dump(),
              R"j({"serial":"TV","status":"fail","code":"not_installed"})j");
    EXPECT_EQ(t.shell_commands().size(), 1u);
  }
  // The chooser is current: the first other home from the query is remembered;
  // set-home is refused, so on SDK 30 the role is asked for; the home does not
  // switch: warn, with the output of that last command.
  {
    ScriptedAdbBackend t;
    t.on_shell_for("TV", "getprop ro.serialno", s("HW2\n"));
    t.on_shell_for("TV", s(L::kPackageListing), testing::package_listing(1));
    t.on_shell_for("TV", s(L::kResolveHome), testing::kResolveChooser);
    t.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
    t.on_shell_for("TV", s(L::kQueryHome),
                   "dev.morvane.iptv/.app.MainActivity\n  priority=0 "
                   "match=0x108000\ncom.google.android.tvlauncher/.MainActivity\n");
    t.on_shell_for("TV", s(L::kSetHomePrefix) + s(L::kHomeComponent), "Error: unknown command\n");
    t.on_shell_for("TV", "getprop ro.build.version.sdk", s("30\n"));
    t.on_shell_for("TV", s(L::kAddHomeRolePrefix) + "dev.morvane.iptv", "Role not granted\n");
    t.on_shell_for("TV", s(L::kForceStop), "");
    t.on_shell_for("TV", s(L::kLaunch), testing::kLaunchOk);
    EXPECT_EQ(outcome_json(launcher_on_action(t, "TV", records)).dump(),
              R"j({"serial":"TV","status":"warn","code":"home_not_set","detail":"Role not granted"})j");
    EXPECT_EQ(lookup_launcher_record(records, "HW2")->previous, "com.google.android.tvlauncher/.MainActivity");
    EXPECT_TRUE(t.unexpected().empty());
  }
  // A records file that cannot be written ends the action with "unknown".
  {
    ScriptedAdbBackend t;
    t.on_shell_for("TV", s(L::kPackageListing), testing::package_listing(1));
    t.on_shell_for("TV", s(L::kResolveHome), s("com.tv.home/.Home\n"));
    t.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
    fs::path blocked = dir.path() / "file" / "launcher-records.json";
    std::ofstream(dir.path() / "file") << "x";
    auto o = launcher_on_action(t, "TV", blocked);
    EXPECT_EQ(o.code, "unknown");
    EXPECT_TRUE(o.detail && o.detail->starts_with("io: ")) << o.detail.value_or("");
  }
}

TEST_F(ActionsFixture, LauncherOffCases) {
  {
    ScriptedAdbBackend t;
    t.on_shell_for("TV", s(L::kResolveHome), testing::kResolveLauncher);
    t.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersLauncher);
    EXPECT_EQ(outcome_json(launcher_off_action(t, "TV", records)).dump(),
              R"j({"serial":"TV","status":"fail","code":"device_owner_pins_home"})j");
  }
  {
    ScriptedAdbBackend t;
    t.on_shell_for("TV", s(L::kResolveHome), testing::kResolveLauncher);
    t.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
    t.on_shell_for("TV", s(L::kQueryHome), "dev.morvane.iptv/.app.MainActivity\n");
    EXPECT_EQ(outcome_json(launcher_off_action(t, "TV", records)).dump(),
              R"j({"serial":"TV","status":"fail","code":"no_previous_launcher"})j");
  }
  {
    store_launcher_record(records, "TV", "com.tv.home/.Home");
    ScriptedAdbBackend t;  // the serial read fails: the adb serial is the key
    t.on_shell_for("TV", "getprop ro.serialno", AdbError::timeout("getprop ro.serialno", 30));
    t.on_shell_for("TV", s(L::kResolveHome), testing::kResolveLauncher);
    t.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
    t.on_shell_for("TV", "cmd package set-home-activity com.tv.home/.Home", "Error: refused\n");
    t.on_shell_for("TV", "getprop ro.build.version.sdk", s("28\n"));
    t.on_shell_for("TV", s(L::kStartHome), "");
    EXPECT_EQ(outcome_json(launcher_off_action(t, "TV", records)).dump(),
              R"j({"serial":"TV","status":"fail","code":"restore_failed","detail":"Error: refused"})j");
    EXPECT_TRUE(lookup_launcher_record(records, "TV"));  // kept for another try
  }
  {
    // No record, and a data folder where the lock file cannot be made: the
    // switch on the TV worked, so the answer is ok.
    const fs::path lock = records.string() + ".lock";
    fs::remove(records);
    fs::remove(lock);
    fs::create_directories(lock);
    ScriptedAdbBackend t;
    t.on_shell_for("TV", "getprop ro.serialno", s("HW9\n"));
    t.on_shell_sequence_for("TV", s(L::kResolveHome), {testing::kResolveLauncher, s("com.tv.home/.Home\n")});
    t.on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
    t.on_shell_for("TV", s(L::kQueryHome), "com.tv.home/.Home\ndev.morvane.iptv/.app.MainActivity\n");
    t.on_shell_for("TV", "cmd package set-home-activity com.tv.home/.Home", "Success\n");
    t.on_shell_for("TV", s(L::kStartHome), "");
    EXPECT_EQ(outcome_json(launcher_off_action(t, "TV", records)).dump(), R"j({"serial":"TV","status":"ok"})j");
    EXPECT_TRUE(t.unexpected().empty());
  }
}

}  // namespace
}  // namespace tarsel
