#include <gtest/gtest.h>

#include "device/adb/adb_exe.h"
#include "device/adb/shell_rules.h"
#include "simtv/sim_fleet.h"

namespace tarsel {
namespace {

TEST(ShellRules, Labels) {
  const std::pair<std::string, std::string> cases[] = {
      {"dpm list-owners", "dpm list-owners"},
      {"pm list users", "pm list users"},
      {"cmd package resolve-activity --brief -a android.intent.action.MAIN -c android.intent.category.HOME",
       "cmd package resolve-activity"},
      {"dumpsys package dev.morvane.iptv | grep -E 'versionCode|versionName'", "dumpsys package dev.morvane.iptv"},
      {"pm trim-caches 999G", "pm trim-caches 999G"},
      {"input text 'hello world'", "input text"},
      {"  input keyevent 26", "input keyevent"},
      {"-x foo", "adb"},
      {"'quoted' word", "adb"},
      {"", "adb"},
      {"getprop ro.serialno", "getprop ro.serialno"},
      {"am start -n x/.Y", "am start"},
      {"settings\tput  global", "settings put global"},
  };
  for (const auto& [cmd, label] : cases) EXPECT_EQ(shell_label_for(cmd), label) << cmd;
}

TEST(ShellRules, Timeouts) {
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"  dumpsys battery", 45}, {"pm install-existing dev.morvane.iptv", 60},
      {"pm uninstall x", 60},    {"pm trim-caches 999G", 60},
      {"pm list packages", 30},  {"dumpsy", 30},
      {"PM INSTALL", 30},        {"getprop ro.serialno", 30},
  };
  for (const auto& [cmd, secs] : cases) EXPECT_EQ(shell_timeout_for(cmd), secs) << cmd;
}

TEST(ShellRules, InstallDeadlinesAndSdk) {
  EXPECT_EQ(install_deadline_secs(524287), 120u);
  EXPECT_EQ(install_deadline_secs(524288), 121u);
  EXPECT_EQ(install_deadline_secs(10u * 1024 * 1024), 140u);
  EXPECT_EQ(install_deadline_secs(std::nullopt), 120u);
  EXPECT_EQ(adb_error_display(AdbError::timeout("install", install_deadline_secs(10u * 1024 * 1024))),
            "timeout: install (140 s)");
  const std::pair<std::string, std::uint32_t> sdk[] = {{"34", 34}, {"+34", 34},       {"", 0},
                                                       {"abc", 0}, {"4294967296", 0}, {"4294967295", 4294967295u},
                                                       {"+", 0},   {" 34", 0}};
  for (const auto& [text, v] : sdk) EXPECT_EQ(parse_sdk_level(text), v) << text;
}

TEST(ShellRules, BadPropertyNameNeverRunsAdb) {
  testing::FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  for (std::string name : {"ro.Serialno", "", "ro serialno", "ro.serialno;reboot"}) {
    try {
      adb->adb_getprop("SER", name);
      ADD_FAILURE() << name;
    } catch (const AdbFailure& f) {
      EXPECT_EQ(adb_error_display(f.error()), "io: invalid property name");
    }
  }
  EXPECT_TRUE(fake.calls().empty());
}

}  // namespace
}  // namespace tarsel
