// The pure readers of TV output and the shell-line builders.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "provisioning/fixtures.h"
#include "provisioning/launcher/launcher_app.h"
#include "provisioning/launcher/launcher_constants.h"
#include "provisioning/launcher/launcher_switch.h"
#include "provisioning/pipeline/accounts.h"
#include "provisioning/pipeline/pipeline.h"
#include "provisioning/pipeline/precheck.h"
#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

// Runs the exact account-listing text under /bin/sh with `dumpsys` printing
// a captured sample, as the TV's shell would.
std::string filter_through_shell(const std::string& sample_file) {
  std::string script = "dumpsys() { cat '" + std::string(TARSEL_PROV_FIXTURES) + "/" + sample_file + "'; }; " +
                       std::string(launcher::kAccountListing);
  std::string cmd = "sh -c \"$TARSEL_SCRIPT\"";
  setenv("TARSEL_SCRIPT", script.c_str(), 1);
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 512> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  return out;
}

TEST(TvText, TrimCutSuccessLine) {
  EXPECT_EQ(tvtext::trim("\xC2\xA0 x y\t\xE3\x80\x80"), "x y");  // NBSP and ideographic space
  std::string s;
  for (int i = 0; i < 301; ++i) s += "\xC3\xA9";  // é
  EXPECT_EQ(tvtext::cut_chars(s, 300).size(), 600u);
  EXPECT_EQ(tvtext::trimmed_cut(" \n\t ", 10), std::nullopt);
  EXPECT_TRUE(tvtext::has_success_line("Performing Push Install\n  Success \r\n"));
  EXPECT_FALSE(tvtext::has_success_line("Success: Device owner set"));
}

TEST(TvText, JoinDetailParts) {
  using O = std::optional<std::string>;
  const std::string dot = " \xC2\xB7 ";
  EXPECT_EQ(tvtext::join_detail_parts(std::nullopt, ""), std::nullopt);
  EXPECT_EQ(tvtext::join_detail_parts("", std::nullopt), std::nullopt);
  EXPECT_EQ(tvtext::join_detail_parts("a", "b"), O("a" + dot + "b"));
  EXPECT_EQ(tvtext::join_detail_parts("", "versionCode=120"), O("versionCode=120"));
  EXPECT_EQ(tvtext::join_detail_parts("Success", std::nullopt), O("Success"));
  std::string long_text;
  for (int i = 0; i < 600; ++i) long_text += "\xC3\xA9";  // é: 600 characters, 1200 bytes
  auto cut = tvtext::join_detail_parts(long_text, "x");
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, long_text.substr(0, 1000));  // its first 500 characters
}

TEST(AccountListing, RealShellFilterKeepsNoAccountName) {
  for (auto name :
       {"account_android9_two_google.txt", "account_android12_two_users.txt", "account_android14_one.txt"}) {
    std::string filtered = filter_through_shell(name);
    ASSERT_FALSE(filtered.empty()) << name;
    EXPECT_EQ(filtered.find('@'), std::string::npos) << filtered;
    EXPECT_EQ(filtered.find("name="), std::string::npos) << filtered;
  }
  EXPECT_EQ(filter_through_shell("account_android9_two_google.txt"),
            "User UserInfo{0}:\n  Accounts: 2\n    Account {type=com.google}\n    Account {type=com.google}\n");
}

TEST(AccountListing, ParsesFilteredSamplesOfSeveralVersions) {
  struct Case {
    const char* file;
    AccountsInfo want;
  } cases[] = {
      {"account_android9_two_google.txt", {2, {"com.google"}}},
      {"account_android11_none.txt", {0, {}}},
      {"account_android12_two_users.txt", {2, {"com.google", "com.netflix.mediaclient"}}},  // user 10 ignored
      {"account_android14_one.txt", {1, {"com.google"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_accounts(filter_through_shell(c.file)), c.want) << c.file;
}

TEST(AccountListing, ParserRules) {
  std::string long_type(129, 'a');
  struct Case {
    std::string text;
    AccountsInfo want;
  } cases[] = {
      {"UserInfo{0}:\n  Accounts: 2\n  Account {type=com.google}\n  Account {type=com.google}\n", {2, {"com.google"}}},
      {"UserInfo{0}:\n  Account {type=com.google}\n  Account {type=com.google}\n", {2, {"com.google"}}},
      // Lines before any header count for user 0; user 10 is not counted.
      {"  Account {type=a.b}\nUserInfo{10}:\n  Accounts: 5\n  Account {type=x.y}\n", {1, {"a.b"}}},
      // An unparsable count is skipped; the first valid one wins.
      {"UserInfo{0}:\n  Accounts: many\n  Accounts: 3\n  Accounts: 5\n", {3, {}}},
      {"UserInfo{0}:\n  Accounts: 1\n  Accounts: 5\n", {1, {}}},
      // Bad types are counted but not listed.
      {"UserInfo{0}:\n  Account {\n  Account {type=" + long_type +
           "}\n  Account {type=a/b}\n  Account {type=caf\xC3\xA9}\n",
       {4, {}}},
      // An unreadable header stops counting until the next readable header of user 0.
      {"UserInfo{}:\n  Account {type=a}\nUserInfo{12345678901}:\n  Account {type=b}\nUserInfo{0}:\n  Account "
       "{type=c}\n",
       {1, {"c"}}},
      {"UserInfo{0}:\n  Account {type=com.google}\n  Account {type=com.android.email}\n  Account {type=com.google}\n",
       {3, {"com.android.email", "com.google"}}},
      {"", {0, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_accounts(c.text), c.want) << c.text;
  EXPECT_EQ(format_accounts_detail({0, {}}),
            "accounts 0 (-): factory reset the TV, set it up as a basic TV without Google sign-in, then connect again");
  EXPECT_EQ(format_accounts_detail({2, {"a", "b"}}).substr(0, 16), "accounts 2 (a,b)");
}

TEST(Precheck, ReportFromRealShapedOutputs) {
  struct Case {
    const char* owners;
    const char* users;
    const char* accounts;
    const char* package;
    const char* want;
  } cases[] = {
      {"owners_none.txt", "users_android9_one.txt", "account_android11_none.txt", "package_absent.txt",
       R"({"alreadyOwner":false,"otherOwner":null,"accounts":0,"accountTypes":[],"extraUsers":0,"appInstalledVersion":null})"},
      {"owners_launcher_short.txt", "users_android12_three.txt", "account_android12_two_users.txt",
       "package_installed.txt",
       R"({"alreadyOwner":true,"otherOwner":null,"accounts":2,"accountTypes":["com.google","com.netflix.mediaclient"],"extraUsers":2,"appInstalledVersion":"1.2.0"})"},
      {"owners_launcher_long.txt", "users_android9_one.txt", "account_android14_one.txt", "package_absent.txt",
       R"({"alreadyOwner":true,"otherOwner":null,"accounts":1,"accountTypes":["com.google"],"extraUsers":0,"appInstalledVersion":null})"},
      {"owners_other.txt", "users_android9_one.txt", "account_android11_none.txt", "package_absent.txt",
       R"({"alreadyOwner":false,"otherOwner":"com.acme.mdm/com.acme.mdm.AdminReceiver","accounts":0,"accountTypes":[],"extraUsers":0,"appInstalledVersion":null})"},
  };
  for (const auto& c : cases) {
    auto r = build_precheck_report(fixture(c.owners), fixture(c.users), filter_through_shell(c.accounts),
                                   fixture(c.package));
    EXPECT_EQ(serialize_precheck_report(r).dump(), c.want) << c.owners;
  }
  EXPECT_EQ(build_precheck_report("", "no users here", "", "").extra_users, 0u);
  EXPECT_EQ(build_precheck_report("", "", "", "  versionName=\n  versionName=2.0\n").app_installed_version, "");
}

TEST(LauncherApp, InstalledVersionAndOwnerReaders) {
  EXPECT_EQ(parse_installed_app_version(fixture("package_installed.txt")), (InstalledAppVersion{"1.2.0", 120}));
  EXPECT_EQ(parse_installed_app_version(
                "Package [dev.morvane.iptv] (1):\n versionCode=abc\n versionCode= +7 minSdk=1\n versionName=\n"),
            (InstalledAppVersion{std::nullopt, 7}));
  EXPECT_EQ(parse_installed_app_version("Package [dev.morvane.iptv] (1):\n versionName=1.0\n"), std::nullopt);
  EXPECT_EQ(parse_installed_app_version("Package [com.other] (1):\n versionCode=5\n"), std::nullopt);
  EXPECT_EQ(parse_installed_app_version("Package [dev.morvane.iptv] (1):\nPackage [x.y] (2):\n versionCode=5\n"),
            std::nullopt);
  EXPECT_EQ(parse_device_owner_admin("User 0: admin=a.b/.R admin=c.d/.S,DeviceOwner"), "a.b/.R ");
  EXPECT_EQ(parse_device_owner_admin("admin=a.b/.R\nDeviceOwner\n"), std::nullopt);
}

TEST(LauncherApp, ComponentAndPackageChecks) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"a.b/.Main", true},
      {"a.b/a.b.Main", true},
      {"a.b/_x.Y1", true},
      {"dev.morvane.iptv/.app.MainActivity", true},
      {"a/.Main", false},
      {"a.b/", false},
      {"a.b/.", false},
      {"a.b/x..y", false},
      {"a.b/1x", false},
      {"a.b/x$y", false},
      {"a.b/.Main;reboot", false},
      {"a.b/.M ain", false},
      {"", false},
      {"a.b/.M\xC3\xA9in", false},
      {"a.b/.Main\nreboot", false},
      {"a.b/$(reboot)", false},
      {"a.b/'x'", false},
      {"1a.b/.Main", false},
      {"a.b.Main", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_component(c.text), c.valid) << c.text;
  EXPECT_FALSE(is_valid_package_name(std::string(250, 'a') + ".bcdef"));
}

TEST(LauncherSwitch, HomeActivityReaders) {
  EXPECT_EQ(parse_resolved_home_activity("priority=0 preferredOrder=0 isDefault=true\ncom.tv.home/.Home\n\n"),
            "com.tv.home/.Home");
  EXPECT_EQ(parse_resolved_home_activity("android/com.android.internal.app.ResolverActivity\n"), std::nullopt);
  EXPECT_EQ(parse_resolved_home_activity("com.tv.home/.Home\npriority=0 isDefault=false\n"), std::nullopt);
  EXPECT_EQ(parse_resolved_home_activity(""), std::nullopt);
  EXPECT_EQ(normalize_component("a.b/.Main"), "a.b/a.b.Main");
  EXPECT_EQ(normalize_component("a.b/Main"), "a.b/Main");
  EXPECT_EQ(classify_launch_output("Error: Activity not started").code, "launch_failed");
  EXPECT_EQ(classify_launch_output("error: lower case").status, OutcomeStatus::ok);
}

TEST(LaunchCommand, ExtrasOnlyForWellFormedValues) {
  const std::string base(launcher::kLaunch);
  const std::string id16 = "abcdefghABCDEF12";
  struct Case {
    std::optional<std::string> code, id;
    bool extras;
  } cases[] = {
      {"ABC234", id16, true},
      {"ABC234", std::string(64, 'x'), true},
      {"ABC231", id16, false},  // digit 1
      {"ABCO23", id16, false},  // letter O
      {"ABCI23", id16, false},  // letter I
      {"abc234", id16, false},
      {"ABC23", id16, false},
      {"ABC234", std::string(15, 'x'), false},
      {"ABC234", std::string(65, 'x'), false},
      {"ABC234", "abcdefgh_BCDEF12", false},
      {"ABC234", std::nullopt, false},
      {std::nullopt, id16, false},
      // Hostile values never reach the shell line.
      {"AB;rm ", id16, false},
      {"ABC234", "abcdefghABCDEF12;reboot", false},
      {"ABC234", "$(reboot)aaaaaaaaaaaa", false},
      {"ABC234", "'aaaaaaaaaaaaaaaaaa'", false},
      {"ABC234", "aaaaaaaaaaaaaaaa\nreboot", false},
      {"ABC\"34", id16, false},
  };
  for (const auto& c : cases) {
    std::string want =
        c.extras ? base + " --es iptv.activation_code " + *c.code + " --es iptv.install_id " + *c.id : base;
    EXPECT_EQ(build_launch_command(c.code, c.id), want) << c.code.value_or("-") << " " << c.id.value_or("-");
  }
}

}  // namespace
}  // namespace tarsel
