#include "discovery/tv_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "provisioning/tv_scripts.h"
#include "support/scripted_adb_backend.h"

namespace tarsel {
namespace {

using testing::s;
using testing::ScriptedAdbBackend;

const std::string kIp = "10.0.0.7";
const std::string kSerial = "10.0.0.7:5555";

DeviceEntry entry(DeviceState state, std::optional<std::string> model = "list-model") {
  return DeviceEntry{kSerial, std::move(model), DeviceTransport::tcp, state};
}

void script_precheck(ScriptedAdbBackend& tv, const std::string& accounts = testing::kAccountsNone) {
  tv.on_shell_for(kSerial, s(launcher::kOwnerListing), testing::kOwnersNone);
  tv.on_shell_for(kSerial, s(launcher::kUserListing), testing::kUsersOne);
  tv.on_shell_for(kSerial, s(launcher::kAccountListing), accounts);
  tv.on_shell_for(kSerial, s(launcher::kPackageListing), testing::kPackageAbsent);
}

TEST(ProbeTvAdb, ConnectFailuresEndTheProbe) {
  const std::vector<std::pair<AdbError, DeviceState>> cases{
      {AdbError::unauthorized(), DeviceState::unauthorized},
      {AdbError::connect_failed("failed to connect"), DeviceState::offline},
      {AdbError::timeout("adb connect", 30), DeviceState::offline},
      {AdbError::not_available("no adb"), DeviceState::offline},
  };
  for (const auto& [err, want] : cases) {
    auto tv = std::make_shared<ScriptedAdbBackend>();
    tv->on_connect(kSerial, {err});
    auto c = probe_tv_adb(kIp, *tv);
    EXPECT_EQ(c.ip, kIp);
    EXPECT_TRUE(c.probed);
    EXPECT_EQ(c.probe_outcome, want) << adb_error_display(err);
    EXPECT_EQ(c.model, std::nullopt);
    EXPECT_EQ(tv->calls().size(), 1u) << "only the connect runs";
  }
}

TEST(ProbeTvAdb, ListedButNotReadyKeepsTheListModel) {
  for (auto state : {DeviceState::unauthorized, DeviceState::offline, DeviceState::unknown}) {
    auto tv = std::make_shared<ScriptedAdbBackend>();
    tv->on_connect(kSerial, {entry(state)});
    auto c = probe_tv_adb(kIp, *tv, ProbeSettle{std::chrono::milliseconds(0)});
    EXPECT_EQ(c.probe_outcome, state);
    EXPECT_EQ(c.model, "list-model");
    EXPECT_EQ(tv->calls().size(), 1u);
  }
}

TEST(ProbeTvAdb, OfflineRightAfterTheConnectSettlesFromTheDeviceList) {
  struct Case {
    const char* what;
    std::vector<testing::Scripted<std::vector<DeviceEntry>>> lists;
    DeviceState want;
  };
  const std::vector<Case> cases{
      {"handshake finishes",
       {std::vector{entry(DeviceState::offline)}, std::vector{entry(DeviceState::device)}},
       DeviceState::device},
      {"key refused", {std::vector{entry(DeviceState::unauthorized)}}, DeviceState::unauthorized},
      {"stays offline", {std::vector{entry(DeviceState::offline)}}, DeviceState::offline},
      {"list fails", {AdbError::timeout("adb devices", 30)}, DeviceState::offline},
      {"gone from the list", {std::vector<DeviceEntry>{}}, DeviceState::offline},
  };
  for (const auto& c : cases) {
    auto tv = std::make_shared<ScriptedAdbBackend>();
    tv->on_connect(kSerial, {entry(DeviceState::offline)});
    tv->on_devices(c.lists);
    tv->on_props(kSerial, DeviceProps{"HW1", "Bravia 4K", "Sony", "11", 30});
    script_precheck(*tv);
    auto got = probe_tv_adb(kIp, *tv, ProbeSettle{std::chrono::milliseconds(200), std::chrono::milliseconds(1)});
    EXPECT_EQ(got.probe_outcome, c.want) << c.what;
    EXPECT_EQ(got.precheck.has_value(), c.want == DeviceState::device) << c.what;
  }
}

TEST(ProbeTvAdb, ReadyTvGetsPropertiesAndPrecheck) {
  auto tv = std::make_shared<ScriptedAdbBackend>();
  tv->on_connect(kSerial, {entry(DeviceState::device)});
  tv->on_props(kSerial, DeviceProps{"HW1", "Bravia 4K", "Sony", "11", 30});
  script_precheck(*tv, testing::kAccountsGoogle);
  auto c = probe_tv_adb(kIp, *tv);
  EXPECT_EQ(c.probe_outcome, DeviceState::device);
  EXPECT_EQ(c.model, "Bravia 4K");
  EXPECT_EQ(c.brand, "Sony");
  EXPECT_EQ(c.android_version, "11");
  ASSERT_TRUE(c.precheck);
  EXPECT_EQ(c.precheck->accounts, 1u);
  EXPECT_TRUE(tv->unexpected().empty());
}

TEST(ProbeTvAdb, EmptyPropertiesLeaveFieldsFromTheList) {
  auto tv = std::make_shared<ScriptedAdbBackend>();
  tv->on_connect(kSerial, {entry(DeviceState::device)});
  tv->on_props(kSerial, DeviceProps{"", "", "", "", 0});
  script_precheck(*tv);
  auto c = probe_tv_adb(kIp, *tv);
  EXPECT_EQ(c.model, "list-model");
  EXPECT_EQ(c.brand, std::nullopt);
  EXPECT_EQ(c.android_version, std::nullopt);
  EXPECT_TRUE(c.precheck);
}

TEST(ProbeTvAdb, PropertyTimeoutStillPrechecks) {
  auto tv = std::make_shared<ScriptedAdbBackend>();
  tv->on_connect(kSerial, {entry(DeviceState::device)});
  tv->on_shell_for(kSerial, "getprop ro.serialno", AdbError::timeout("getprop ro.serialno", 30));
  script_precheck(*tv);
  auto c = probe_tv_adb(kIp, *tv);
  EXPECT_EQ(c.probe_outcome, DeviceState::device);
  EXPECT_EQ(c.model, "list-model");
  EXPECT_TRUE(c.precheck);
}

TEST(ProbeTvAdb, UnauthorizedPropertiesSkipThePrecheck) {
  auto tv = std::make_shared<ScriptedAdbBackend>();
  tv->on_connect(kSerial, {entry(DeviceState::device)});
  tv->on_shell_for(kSerial, "getprop ro.serialno", AdbError::unauthorized());
  auto c = probe_tv_adb(kIp, *tv);
  EXPECT_EQ(c.probe_outcome, DeviceState::unauthorized);
  EXPECT_FALSE(c.precheck);
  EXPECT_EQ(tv->shell_commands(kSerial), (std::vector<std::string>{"getprop ro.serialno"}));
}

TEST(ProbeTvAdb, PrecheckFailureKeepsPropertiesAndDecidesTheOutcome) {
  const std::vector<std::pair<AdbError, DeviceState>> cases{
      {AdbError::timeout("dumpsys account", 45), DeviceState::device},
      {AdbError::unauthorized(), DeviceState::unauthorized},
  };
  for (const auto& [err, want] : cases) {
    auto tv = std::make_shared<ScriptedAdbBackend>();
    tv->on_connect(kSerial, {entry(DeviceState::device)});
    tv->on_props(kSerial, DeviceProps{"HW1", "Bravia 4K", "Sony", "11", 30});
    script_precheck(*tv);
    tv->on_shell_for(kSerial, s(launcher::kAccountListing), err);
    auto c = probe_tv_adb(kIp, *tv);
    EXPECT_EQ(c.probe_outcome, want);
    EXPECT_EQ(c.brand, "Sony");
    EXPECT_FALSE(c.precheck);
  }
}

TEST(ProbeTvs, WithoutBackendEveryAddressIsUnknown) {
  auto out = probe_tvs({"10.0.0.2", "10.0.0.3"}, nullptr);
  ASSERT_EQ(out.size(), 2u);
  for (const auto& c : out) {
    EXPECT_TRUE(c.probed);
    EXPECT_EQ(c.probe_outcome, DeviceState::unknown);
    EXPECT_FALSE(c.model || c.brand || c.precheck);
  }
  EXPECT_EQ(out[1].ip, "10.0.0.3");
}

TEST(ProbeTvs, AtMostFourAtATimeInAddressOrderAndABrokenProbeGivesNothing) {
  auto tv = std::make_shared<ScriptedAdbBackend>();
  std::vector<std::string> ips;
  for (int i = 1; i <= 9; ++i) {
    ips.push_back("10.0.0." + std::to_string(i));
    tv->on_connect(ips.back() + ":5555",
                   {DeviceEntry{ips.back() + ":5555", "m", DeviceTransport::tcp, DeviceState::unauthorized}});
  }
  tv->on_connect("10.0.0.5:5555", {testing::Panic{"boom"}});
  std::atomic<int> active{0}, most{0};
  tv->on_every_call([&](const ScriptedAdbBackend::Call&) {
    int now = ++active;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --active;
  });
  auto out = probe_tvs(ips, tv);
  EXPECT_LE(most.load(), 4);
  // The device list runs alone first, so the probes never race to start adb's server.
  EXPECT_EQ(tv->calls().front().op, "devices");
  EXPECT_EQ(tv->calls_of("devices").size(), 1u);
  ASSERT_EQ(out.size(), 8u);
  std::vector<std::string> got;
  for (const auto& c : out) got.push_back(c.ip);
  ips.erase(ips.begin() + 4);
  EXPECT_EQ(got, ips);
}

}  // namespace
}  // namespace tarsel
