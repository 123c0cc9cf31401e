// The connection commands through Debian's adb 29 (client and server)
// against simulated TVs, and device_pair through the fake adb (adb 29 has
// no pair). Each test has its own adb server and HOME.
#include <gtest/gtest.h>

#include "device/adb/adb_exe.h"
#include "simtv/sim_test.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using testing::FakeAdb;
using testing::TestApp;

// (stage, target, waitSecs) of every event, checking its name.
std::vector<std::string> stages(const TestApp& app, const std::string& target, int wait) {
  std::vector<std::string> out;
  for (const auto& [name, p] : app.events.events()) {
    EXPECT_EQ(name, "device://connect-progress");
    EXPECT_EQ(p["target"], target);
    EXPECT_EQ(p["waitSecs"], wait);
    out.push_back(p["stage"]);
  }
  return out;
}

class ConnectSimTv : public testing::SimTvFixture {
 protected:
  ConnectSimTv() { app_.state.store_adb(make_adb_exe(testing::system_adb())); }

  TestApp app_;
};

TEST_F(ConnectSimTv, AuthorisedTvConnectsWithOneEvent) {
  auto host = tv();
  start();
  auto a = app_.call("device_connect", {{"ip", host}, {"port", 5555}});
  ASSERT_TRUE(a.ok) << a.error_text();
  EXPECT_EQ(
      a.value.dump(),
      Json({{"serial", host + ":5555"}, {"transport", "tcp"}, {"state", "device"}, {"model", "Sim TV 55"}}).dump());
  EXPECT_EQ(stages(app_, host + ":5555", 60), std::vector<std::string>{"connecting"});
}

TEST_F(ConnectSimTv, PromptAcceptedDuringTheWait) {
  auto host = tv({{"auth", "reject"}, {"accept_after", 3}});
  start();
  auto a = app_.call("device_connect", {{"ip", host}, {"port", 5555}, {"waitSecs", 12}});
  ASSERT_TRUE(a.ok) << a.error_text();
  EXPECT_EQ(a.value["state"], "device");
  EXPECT_EQ(stages(app_, host + ":5555", 12), (std::vector<std::string>{"connecting", "auth_pending"}));
}

TEST_F(ConnectSimTv, PromptNeverAnsweredRunsOutTheClampedWait) {
  auto host = tv({{"auth", "reject"}});
  start();
  auto a = app_.call("device_connect", {{"ip", host}, {"port", 5555}, {"waitSecs", 5}});
  EXPECT_EQ(a.error_text(), "auth_pending");
  EXPECT_EQ(stages(app_, host + ":5555", 10), (std::vector<std::string>{"connecting", "auth_pending"}));
}

TEST_F(ConnectSimTv, RefusedPortAnswersAdbsText) {
  auto listening = tv();
  start();
  auto host = testing::unique_loopback_host();  // nothing listens there
  auto a = app_.call("device_connect", {{"ip", host}, {"port", 5555}});
  EXPECT_EQ(a.error_text(), "connect failed: failed to connect to '" + host + ":5555': Connection refused");
  EXPECT_EQ(stages(app_, host + ":5555", 60), std::vector<std::string>{"connecting"});
  (void)listening;
}

TEST_F(ConnectSimTv, WirelessConnectSwitchesToFiveFiveFiveFive) {
  auto host = tv({{"port", 41234}, {"tcpip", {{"delay", 1.0}}}});
  start();
  auto a = app_.call("device_wireless_connect", {{"ip", host}, {"port", 41234}, {"waitSecs", 3}});
  ASSERT_TRUE(a.ok) << a.error_text();
  EXPECT_EQ(a.value["serial"], host + ":5555");
  EXPECT_EQ(a.value["state"], "device");
  auto got = stages(app_, host + ":41234", 10);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], "tcpip");
  EXPECT_EQ(got[1], "port_wait");
  for (std::size_t i = 2; i < got.size(); ++i) EXPECT_EQ(got[i], "connecting");
}

TEST_F(ConnectSimTv, WirelessConnectWithoutListenerSendsOnlyTcpip) {
  auto listening = tv();
  start();
  auto host = testing::unique_loopback_host();
  EXPECT_EQ(app_.call("device_wireless_connect", {{"ip", host}, {"port", 41234}}).error_text(), "connect_refused");
  EXPECT_EQ(stages(app_, host + ":41234", 60), std::vector<std::string>{"tcpip"});
  (void)listening;
}

// Commands answered from their arguments never start adb.
TEST(ConnectFakeAdb, RejectedArgumentsRunNoAdb) {
  FakeAdb fake;
  fake.scenario({{"default", {{"stdout", "unexpected\n"}}}});
  TestApp app;
  app.state.store_adb(make_adb_exe(fake.path()));
  EXPECT_EQ(app.call("device_wireless_connect", {{"ip", "10.0.0.2"}, {"port", 0}}).error_text(), "invalid_target");
  EXPECT_EQ(app.call("device_wireless_connect", {{"ip", "10.0.0.02"}, {"port", 5}}).error_text(), "invalid_target");
  EXPECT_EQ(app.call("device_pair", {{"ip", "tv.local"}, {"port", 37099}, {"code", "123456"}}).error_text(),
            "invalid_target");
  EXPECT_EQ(app.call("device_usb_connect", {{"waitSecs", 30}}).error_text(), "unsupported");
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_TRUE(app.events.events().empty());
}

TEST(ConnectFakeAdb, PairSendsTheCodeOnStdinOnlyAndMapsEveryOutcome) {
  const std::string code = "482913";
  const struct {
    const char* what;
    Json step;
    std::string want;  // the answer's JSON, or the error text
    bool ok;
  } cases[] = {
      {"success with guid",
       {{"stdout", "Successfully paired to 10.1.2.3:37099 [guid=adb-R58M1234-AbCdEf]\n"}},
       R"({"guid":"adb-R58M1234-AbCdEf"})",
       true},
      {"success without guid", {{"stdout", "Successfully paired to 10.1.2.3:37099\n"}}, R"({"guid":null})", true},
      {"success with a malformed guid",
       {{"stdout", "Successfully paired to 10.1.2.3:37099 [guid=ADB-x]\n"}},
       R"({"guid":null})",
       true},
      {"success only on stderr",
       {{"stderr", "Successfully paired to 10.1.2.3:37099 [guid=adb-x]\n"}},
       "pair_failed",
       false},
      {"wrong code",
       {{"stdout", "Failed: Wrong password or connection was dropped.\n"}, {"exit", 1}},
       "pair_failed",
       false},
      {"pairing refused", {{"stdout", "Failed: Unable to start pairing client.\n"}, {"exit", 1}}, "pair_failed", false},
      {"adb 29", {{"stderr", "adb: unknown command pair\n"}, {"exit", 1}}, "pair_failed", false},
  };
  for (const auto& c : cases) {
    FakeAdb fake;
    Json step = c.step;
    step["read_stdin"] = true;
    fake.scenario({{"default", step}});
    TestApp app;
    app.state.store_adb(make_adb_exe(fake.path()));
    auto a = app.call("device_pair", {{"ip", "10.1.2.3"}, {"port", 37099}, {"code", code}});
    if (c.ok) {
      ASSERT_TRUE(a.ok) << c.what << ": " << a.error_text();
      EXPECT_EQ(a.value.dump(), c.want) << c.what;
    } else {
      EXPECT_EQ(a.error_text(), c.want) << c.what;
    }
    EXPECT_EQ(a.value.dump().find(code), std::string::npos) << c.what;
    auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0]["argv"], Json({"pair", "10.1.2.3:37099"})) << c.what;
    EXPECT_EQ(calls[0]["stdin"], code + "\n") << c.what;
    EXPECT_TRUE(app.events.events().empty());
  }

  TestApp missing;
  missing.state.store_adb(make_adb_exe("/nonexistent/adb"));
  EXPECT_EQ(missing.call("device_pair", {{"ip", "10.1.2.3"}, {"port", 37099}, {"code", code}}).error_text(),
            "adb_missing");
}

}  // namespace
}  // namespace tarsel
