// The connection commands against the scripted backend: argument order and
// checks, the progress events and their order, and the error tables.
#include <gtest/gtest.h>

#include <memory>

#include "support/scripted_adb_backend.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using testing::Panic;
using testing::ScriptedAdbBackend;
using testing::TestApp;

DeviceEntry tcp_entry(const std::string& serial, DeviceState state = DeviceState::device) {
  return DeviceEntry{serial, std::string("Sim TV 55"), DeviceTransport::tcp, state};
}

// The connect-progress events of the app, as (target, stage, waitSecs) dumps.
std::vector<std::string> progress(const TestApp& app) {
  std::vector<std::string> out;
  for (const auto& [name, payload] : app.events.events()) {
    EXPECT_EQ(name, "device://connect-progress");
    out.push_back(payload.dump());
  }
  return out;
}

std::string event(const std::string& target, const std::string& stage, int wait) {
  return Json{{"target", target}, {"stage", stage}, {"waitSecs", wait}}.dump();
}

bool is_invalid_args(const Answer& a, const std::string& key, const std::string& command) {
  return !a.ok && a.error_text().starts_with("invalid args `" + key + "` for command `" + command + "`");
}

struct ConnectCommands : ::testing::Test {
  TestApp app;
  std::shared_ptr<ScriptedAdbBackend> tv = std::make_shared<ScriptedAdbBackend>();
  void SetUp() override { app.state.store_adb(tv); }
};

TEST_F(ConnectCommands, ConnectReportsStagesInOrderAndAnswersTheEntry) {
  tv->on_connect_until("192.168.1.20:5555", {ConnectStage::connecting, ConnectStage::auth_pending},
                       tcp_entry("192.168.1.20:5555"));
  auto a = app.call("device_connect", {{"ip", "192.168.1.20"}, {"port", 5555}, {"waitSecs", 5}});
  ASSERT_TRUE(a.ok) << a.error_text();
  EXPECT_EQ(a.value.dump(), R"({"serial":"192.168.1.20:5555","transport":"tcp","state":"device","model":"Sim TV 55"})");
  EXPECT_EQ(progress(app), (std::vector<std::string>{event("192.168.1.20:5555", "connecting", 10),
                                                     event("192.168.1.20:5555", "auth_pending", 10)}));
  auto calls = tv->calls_of("connect_until");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].timeout, 10s);
}

TEST_F(ConnectCommands, ConnectPassesIpAndPortUncheckedAndWaitsSixtyByDefault) {
  // A host name and port 0 go to adb as given; adb's answer decides.
  tv->on_connect_until("tv.local:0", {ConnectStage::connecting},
                       AdbError::connect_failed("failed to resolve host: 'tv.local'"));
  auto a = app.call("device_connect", {{"ip", "tv.local"}, {"port", 0}});
  EXPECT_EQ(a.error_text(), "connect failed: failed to resolve host: 'tv.local'");
  EXPECT_EQ(progress(app), std::vector<std::string>{event("tv.local:0", "connecting", 60)});
  EXPECT_EQ(tv->calls_of("connect_until").at(0).timeout, 60s);
}

TEST_F(ConnectCommands, ConnectAnswersAnOfflineEntryAsIs) {
  tv->on_connect_until("10.0.0.4:5555", {ConnectStage::connecting}, tcp_entry("10.0.0.4:5555", DeviceState::offline));
  auto a = app.call("device_connect", {{"ip", "10.0.0.4"}, {"port", 5555}, {"waitSecs", nullptr}});
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value["state"], "offline");
}

TEST_F(ConnectCommands, ConnectErrorsGoThroughTheTextTable) {
  const std::pair<testing::Scripted<DeviceEntry>, std::string> cases[] = {
      {AdbError::unauthorized(), "unauthorized"},
      {AdbError::wireless_error(WirelessErrorKind::auth_pending), "auth_pending"},
      {AdbError::timeout("adb", 30), "timeout: adb (30 s)"},
      {AdbError::offline(), "device offline"},
      {AdbError::not_available("Permission denied"), "adb is not available: Permission denied"},
  };
  for (const auto& [result, want] : cases) {
    tv->on_connect_until("10.0.0.9:5555", {ConnectStage::connecting}, result);
    EXPECT_EQ(app.call("device_connect", {{"ip", "10.0.0.9"}, {"port", 5555}}).error_text(), want);
  }
  tv->on_connect_until("10.0.0.9:5555", {}, Panic{"boom"});
  auto a = app.call("device_connect", {{"ip", "10.0.0.9"}, {"port", 5555}});
  EXPECT_TRUE(a.error_text().starts_with("task ")) << a.error_text();
  EXPECT_NE(a.error_text().find("panicked with message \"boom\""), std::string::npos) << a.error_text();
}

TEST_F(ConnectCommands, WirelessConnectNamesTheGivenPortAndMapsErrorsToCodes) {
  tv->on_switch_to_tcp(
      "192.168.1.7:41234",
      {ConnectStage::tcpip, ConnectStage::port_wait, ConnectStage::connecting, ConnectStage::auth_pending},
      tcp_entry("192.168.1.7:5555"));
  auto a = app.call("device_wireless_connect", {{"ip", "192.168.1.7"}, {"port", 41234}, {"waitSecs", 3}});
  ASSERT_TRUE(a.ok) << a.error_text();
  EXPECT_EQ(a.value["serial"], "192.168.1.7:5555");
  const std::string t = "192.168.1.7:41234";
  EXPECT_EQ(progress(app), (std::vector<std::string>{event(t, "tcpip", 10), event(t, "port_wait", 10),
                                                     event(t, "connecting", 10), event(t, "auth_pending", 10)}));

  const std::pair<testing::Scripted<DeviceEntry>, std::string> cases[] = {
      {AdbError::wireless_error(WirelessErrorKind::connect_refused), "connect_refused"},
      {AdbError::wireless_error(WirelessErrorKind::tcpip_failed), "tcpip_failed"},
      {AdbError::not_available("No such file or directory"), "adb_missing"},
      {AdbError::unauthorized(), "unauthorized"},
      {AdbError::timeout("adb", 30), "timeout"},
      {AdbError::connect_failed("x"), "failed"},
  };
  for (const auto& [result, want] : cases) {
    tv->on_switch_to_tcp(t, {ConnectStage::tcpip}, result);
    EXPECT_EQ(app.call("device_wireless_connect", {{"ip", "192.168.1.7"}, {"port", 41234}}).error_text(), want);
  }
}

TEST_F(ConnectCommands, PairAnswersTheGuidOrNullAndMapsErrors) {
  tv->on_pair("192.168.1.7:37099", std::optional<std::string>("adb-R58M1234-AbCdEf"));
  auto a = app.call("device_pair", {{"ip", "192.168.1.7"}, {"port", 37099}, {"code", "000000"}});
  ASSERT_TRUE(a.ok) << a.error_text();
  EXPECT_EQ(a.value.dump(), R"({"guid":"adb-R58M1234-AbCdEf"})");

  tv->on_pair("192.168.1.7:37099", std::optional<std::string>());
  EXPECT_EQ(app.call("device_pair", {{"ip", "192.168.1.7"}, {"port", 37099}, {"code", "123456"}}).value.dump(),
            R"({"guid":null})");

  const std::pair<testing::Scripted<std::optional<std::string>>, std::string> cases[] = {
      {AdbError::pair_failed(), "pair_failed"},
      {AdbError::not_available("No such file or directory"), "adb_missing"},
      {AdbError::io("Broken pipe"), "failed"},
      {AdbError::timeout("pair", 120), "timeout"},
  };
  for (const auto& [result, want] : cases) {
    tv->on_pair("192.168.1.7:37099", result);
    EXPECT_EQ(app.call("device_pair", {{"ip", "192.168.1.7"}, {"port", 37099}, {"code", "482913"}}).error_text(), want);
  }
  for (const auto& call : tv->calls()) EXPECT_EQ(call.detail.find("482913"), std::string::npos);
  EXPECT_TRUE(app.events.events().empty());
}

TEST(ConnectionChecks, PairChecksCodeThenTargetThenBackend) {
  TestApp app;  // no backend: every case is answered before it is needed
  const std::string good_ip = "192.168.1.7";
  const struct {
    Json ip;
    Json port;
    Json code;
    std::string want;
  } cases[] = {
      {good_ip, 37099, "12345", "invalid_code"},
      {good_ip, 37099, "1234567", "invalid_code"},
      {good_ip, 37099, "12a456", "invalid_code"},
      {good_ip, 37099, " 123456", "invalid_code"},
      {good_ip, 37099, "123456 ", "invalid_code"},
      {good_ip, 37099, "", "invalid_code"},
      {good_ip, 37099, "\u0661\u0662\u0663\u0664\u0665\u0666", "invalid_code"},
      {"tv.local", 0, "12", "invalid_code"},
      {good_ip, 0, "123456", "invalid_target"},
      {"192.168.1.7:37145", 37099, "123456", "invalid_target"},
      {good_ip, 37099, "123456", "adb not ready"},
  };
  for (const auto& c : cases) {
    auto a = app.call("device_pair", {{"ip", c.ip}, {"port", c.port}, {"code", c.code}});
    EXPECT_EQ(a.error_text(), c.want) << c.code;
    // The code is never part of an answer.
    if (c.code.get<std::string>().size() >= 2) {
      EXPECT_EQ(a.error_text().find(c.code.get<std::string>()), std::string::npos);
    }
  }
  EXPECT_TRUE(is_invalid_args(app.call("device_pair", {{"ip", good_ip}, {"port", 70000}, {"code", "123456"}}), "port",
                              "device_pair"));
  EXPECT_TRUE(is_invalid_args(app.call("device_pair", {{"ip", good_ip}, {"port", 1}, {"code", 123456}}), "code",
                              "device_pair"));
}

TEST(ConnectionChecks, ArgumentsAndTargetBeforeTheBackendAndNoEvent) {
  TestApp app;
  const struct {
    std::string command;
    Json args;
    std::string want;  // an exact answer, or "args:KEY" for the invalid-args text
  } cases[] = {
      {"device_connect", {{"ip", "10.0.0.2"}, {"port", 5555}}, "adb not ready"},
      {"device_connect", {{"ip", "10.0.0.2"}, {"port", 70000}}, "args:port"},
      {"device_connect", {{"ip", "10.0.0.2"}, {"port", 5555}, {"waitSecs", -1}}, "args:waitSecs"},
      {"device_connect", {{"ip", "10.0.0.2"}, {"port", 5555}, {"waitSecs", 2.5}}, "args:waitSecs"},
      {"device_connect", {{"ip", "10.0.0.2"}, {"port", 5555}, {"waitSecs", 60.0}}, "args:waitSecs"},
      {"device_connect", {{"port", 5555}}, "args:ip"},
      {"device_wireless_connect", {{"ip", "192.168.100.200"}, {"port", 0}}, "invalid_target"},
      {"device_wireless_connect", {{"ip", "10.0.0.2"}, {"port", 41234}}, "adb not ready"},
      {"device_wireless_connect", {{"ip", "10.0.0.2"}, {"port", 41234}, {"waitSecs", "30"}}, "args:waitSecs"},
      {"device_usb_connect", Json::object(), "unsupported"},
      {"device_usb_connect", {{"waitSecs", 30}}, "unsupported"},
      {"device_usb_connect", {{"waitSecs", nullptr}}, "unsupported"},
      {"device_usb_connect", {{"waitSecs", "30"}}, "args:waitSecs"},
      {"device_usb_connect", {{"waitSecs", -1}}, "args:waitSecs"},
      {"device_find_connect_port", {{"ip", "tv.local"}}, "invalid_target"},
      {"device_find_connect_port", {{"ip", "10.0.0.2:5555"}, {"guid", "adb-x"}}, "invalid_target"},
      {"device_find_connect_port", {{"ip", "10.0.0.2"}, {"guid", 7}}, "args:guid"},
      {"device_find_connect_port", Json::object(), "args:ip"},
  };
  for (const auto& c : cases) {
    auto a = app.call(c.command, c.args);
    if (c.want.starts_with("args:")) {
      EXPECT_TRUE(is_invalid_args(a, c.want.substr(5), c.command)) << c.command << " " << a.error_text();
    } else {
      EXPECT_EQ(a.error_text(), c.want) << c.command << " " << c.args.dump();
    }
  }
  EXPECT_TRUE(app.events.events().empty());
}

TEST(ConnectionChecks, UsbConnectNeverTouchesTheBackend) {
  TestApp app;
  auto tv = std::make_shared<ScriptedAdbBackend>();
  app.state.store_adb(tv);
  EXPECT_EQ(app.call("device_usb_connect", {{"waitSecs", 30}}).error_text(), "unsupported");
  EXPECT_TRUE(tv->calls().empty());
  EXPECT_TRUE(app.events.events().empty());
}

}  // namespace
}  // namespace tarsel
