// AdbExe through Debian's adb 29 (client and server) against simulated TVs
// speaking the ADB wire protocol on private loopback addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "device/adb/adb_exe.h"
#include "device/adb/adb_runner.h"
#include "simtv/sim_test.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using testing::Clock;
using testing::failure_of;
using testing::secs_since;

class SimTvTest : public testing::SimTvFixture {
 protected:
  SimTvTest() : adb_(make_adb_exe(testing::system_adb())) {}

  std::shared_ptr<AdbBackend> adb_;
};

TEST_F(SimTvTest, DevicesConnectAndStates) {
  auto ok = tv(), prompt = tv({{"auth", "reject"}}), silent = tv({{"silent", true}}), refused = tv();
  tvs_.erase(tvs_.end() - 1);  // nothing listens on `refused`
  start();

  EXPECT_TRUE(adb_->adb_devices().empty());
  auto e = adb_->adb_connect(ok, 5555);
  EXPECT_EQ(e, (DeviceEntry{ok + ":5555", "Sim TV 55", DeviceTransport::tcp, DeviceState::device}));
  EXPECT_EQ(adb_->adb_connect(ok, 5555), e);  // "already connected"
  EXPECT_EQ(failure_of([&] { adb_->adb_connect(prompt, 5555); }), AdbError::unauthorized());
  EXPECT_EQ(failure_of([&] { adb_->adb_connect(refused, 5555); }),
            AdbError::connect_failed("failed to connect to '" + refused + ":5555': Connection refused"));
  auto t0 = Clock::now();
  EXPECT_EQ(failure_of([&] { adb_->adb_connect(silent, 5555); }),
            AdbError::connect_failed("failed to connect to " + silent + ":5555"));
  EXPECT_GT(secs_since(t0), 5.0);  // adb's own wait

  std::map<std::string, DeviceState> states;
  for (auto& d : adb_->adb_devices()) states[d.serial] = d.state;
  EXPECT_EQ(states, (std::map<std::string, DeviceState>{{ok + ":5555", DeviceState::device},
                                                        {prompt + ":5555", DeviceState::unauthorized},
                                                        {silent + ":5555", DeviceState::offline}}));

  // adb's real error texts.
  EXPECT_EQ(failure_of([&] { adb_->adb_shell(prompt + ":5555", "true", 10s); }), AdbError::unauthorized());
  EXPECT_EQ(failure_of([&] { adb_->adb_shell(silent + ":5555", "true", 10s); }), AdbError::offline());
  EXPECT_EQ(failure_of([&] { adb_->adb_screencap(silent + ":5555"); }), AdbError::offline());
  EXPECT_EQ(failure_of([&] { adb_->adb_getprop("nosuch", "ro.serialno"); }), AdbError::not_found("nosuch"));
}

TEST_F(SimTvTest, AuthorisationFlowTurnsIntoADevice) {
  auto host = tv({{"auth", "reject"}, {"accept_after", 3}});
  start();
  std::vector<ConnectStage> stages;
  auto t0 = Clock::now();
  auto e = adb_->adb_connect_until(host, 5555, 20s, [&](ConnectStage s) { stages.push_back(s); });
  double took = secs_since(t0);
  EXPECT_EQ(e.state, DeviceState::device);
  EXPECT_EQ(e.model, "Sim TV 55");
  EXPECT_EQ(stages, (std::vector<ConnectStage>{ConnectStage::connecting, ConnectStage::auth_pending}));
  EXPECT_GT(took, 2.5);
  EXPECT_LT(took, 3 + 2.5);  // the list is read once a second
}

TEST_F(SimTvTest, AuthorisationWaitRunsOut) {
  auto host = tv({{"auth", "reject"}});
  start();
  auto t0 = Clock::now();
  EXPECT_EQ(failure_of([&] { adb_->adb_connect_until(host, 5555, 2s, nullptr); }),
            AdbError::wireless_error(WirelessErrorKind::auth_pending));
  EXPECT_LT(secs_since(t0), 5.0);
  fleet_->accept(host + ":5555");  // the person confirms later: the TV becomes a device
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(adb_->adb_connect(host, 5555).state, DeviceState::device);
}

TEST_F(SimTvTest, ShellPropsAndHangingCommand) {
  auto host = tv({{"hang", {"sleep-forever"}}, {"model", {{"props", {{"ro.serialno", ""}}}}}});
  start();
  const std::string s = host + ":5555";
  adb_->adb_connect(host, 5555);
  EXPECT_EQ(adb_->adb_shell_auto(s, "echo hi"), "hi\n");
  EXPECT_EQ(adb_->adb_shell_auto(s, "frobnicate --x"), "/system/bin/sh: frobnicate: not found\n");
  EXPECT_EQ(adb_->adb_device_props(s), (DeviceProps{s, "Sim_TV_55", "Simvision", "11", 30}));
  auto t0 = Clock::now();
  EXPECT_EQ(failure_of([&] { adb_->adb_shell(s, "sleep-forever", 2s); }), AdbError::timeout("sleep-forever", 2));
  EXPECT_LT(secs_since(t0), 3.0);
  auto log = fleet_->log(s);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "shell:echo hi");
  EXPECT_EQ(fleet_->unexpected(s), (std::vector<std::string>{"frobnicate --x"}));
}

TEST_F(SimTvTest, LinkDroppedMidStreamGivesThePartialOutputAsText) {
  auto host = tv({{"drop", {"pm list packages"}}});
  start();
  const std::string s = host + ":5555";
  adb_->adb_connect(host, 5555);
  EXPECT_EQ(adb_->adb_shell_auto(s, "pm list packages"), "package:com.andr");  // adb reports no error
  // adb's server reconnects the TCP device by itself; until then it is offline.
  std::string back;
  for (auto until = Clock::now() + 15s; back.empty() && Clock::now() < until;) {
    if (failure_of([&] { back = adb_->adb_shell_auto(s, "echo back"); })) std::this_thread::sleep_for(300ms);
  }
  EXPECT_EQ(back, "back\n");
}

TEST_F(SimTvTest, ScreencapIsByteExact) {
  // Several megabytes holding NUL and CR LF: the pipe must pass them untouched.
  std::string png = "\x89PNG\r\n\x1a\n";
  for (int i = 0; png.size() < 3 * 1024 * 1024; ++i)
    png += static_cast<char>((i * 7919) & 0xFF), png += "\r\n\0"[i % 3];
  testing::TempDir dir;
  std::ofstream(dir.path() / "shot.png", std::ios::binary) << png;
  auto host = tv({{"model", {{"screenshot_file", (dir.path() / "shot.png").string()}}}});
  start();
  adb_->adb_connect(host, 5555);
  auto got = adb_->adb_screencap(host + ":5555");
  ASSERT_EQ(got.size(), png.size());
  EXPECT_TRUE(
      std::equal(got.begin(), got.end(), png.begin(), [](std::uint8_t a, char b) { return a == (std::uint8_t)b; }));
  EXPECT_EQ(fleet_->log(host + ":5555").back(), "exec:screencap '-p'");
}

TEST_F(SimTvTest, StreamedInstallUninstallReboot) {
  auto host = tv();
  start();
  const std::string s = host + ":5555";
  testing::TempDir dir;
  auto apk = dir.path() / "launcher.apk";
  std::string body = R"({"package":"dev.morvane.iptv","versionCode":9})";
  body += std::string(700000, ' ');
  std::ofstream(apk) << body;
  adb_->adb_connect(host, 5555);

  auto out = adb_->adb_install(s, apk, true);
  EXPECT_NE(out.find("Success"), std::string::npos) << out;
  out = adb_->adb_install_no_downgrade(s, apk);
  EXPECT_NE(out.find("Success"), std::string::npos) << out;
  auto installs = fleet_->installs(s);
  ASSERT_EQ(installs.size(), 2u);
  EXPECT_EQ(installs[0]["size"], body.size());
  EXPECT_EQ(installs[0]["args"], Json::array({"-r", "-t", "-d", "-S", std::to_string(body.size())}));
  EXPECT_EQ(installs[1]["args"], Json::array({"-r", "-t", "-S", std::to_string(body.size())}));
  EXPECT_EQ(fleet_->model(s)["packages"]["dev.morvane.iptv"]["versionCode"], 9);

  out = adb_->adb_uninstall(s, "dev.morvane.iptv");
  EXPECT_NE(out.find("Success"), std::string::npos) << out;
  EXPECT_EQ(fleet_->log(s).back(), "shell:cmd package 'uninstall' 'dev.morvane.iptv'");
  adb_->adb_reboot(s);
  EXPECT_EQ(fleet_->log(s).back(), "reboot:");
}

TEST_F(SimTvTest, InstallFallsBackToPushWithoutTheCmdFeature) {
  auto host = tv({{"features", ""}});
  start();
  const std::string s = host + ":5555";
  testing::TempDir dir;
  auto apk = dir.path() / "old.apk";
  std::ofstream(apk) << R"({"package":"dev.morvane.iptv","versionCode":4})";
  adb_->adb_connect(host, 5555);
  auto out = adb_->adb_install(s, apk, false);
  EXPECT_NE(out.find("Success"), std::string::npos) << out;
  auto log = fleet_->log(s);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "sync:");
  EXPECT_EQ(log[1], "shell:pm 'install' '-r' '-t' '/data/local/tmp/old.apk'");
  EXPECT_EQ(fleet_->model(s)["packages"]["dev.morvane.iptv"]["versionCode"], 4);
}

TEST_F(SimTvTest, SwitchToTcpEndToEnd) {
  auto host = tv({{"port", 41234}, {"tcpip", {{"delay", 1.0}}}});
  start();
  std::vector<ConnectStage> stages;
  auto e = adb_->adb_switch_to_tcp(host, 41234, 10s, [&](ConnectStage s) { stages.push_back(s); });
  EXPECT_EQ(e.serial, host + ":5555");
  EXPECT_EQ(e.state, DeviceState::device);
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(stages[0], ConnectStage::tcpip);
  EXPECT_EQ(stages[1], ConnectStage::port_wait);
  for (std::size_t i = 2; i < stages.size(); ++i) EXPECT_EQ(stages[i], ConnectStage::connecting);
  auto log = fleet_->log(host + ":41234");
  EXPECT_NE(std::find(log.begin(), log.end(), "tcpip:5555"), log.end());
}

TEST_F(SimTvTest, SwitchToTcpWaitsForTheTvToTrustTheNewLink) {
  auto host = tv({{"port", 41234}, {"tcpip", {{"delay", 0.5}, {"auth", "reject"}, {"accept_after", 2}}}});
  start();
  std::vector<ConnectStage> stages;
  auto e = adb_->adb_switch_to_tcp(host, 41234, 10s, [&](ConnectStage s) { stages.push_back(s); });
  EXPECT_EQ(e.serial, host + ":5555");
  EXPECT_EQ(e.state, DeviceState::device);
  ASSERT_GE(stages.size(), 4u);
  EXPECT_EQ(stages[0], ConnectStage::tcpip);
  EXPECT_EQ(stages[1], ConnectStage::port_wait);
  EXPECT_EQ(stages.back(), ConnectStage::auth_pending);
  for (std::size_t i = 2; i + 1 < stages.size(); ++i) EXPECT_EQ(stages[i], ConnectStage::connecting);
}

TEST_F(SimTvTest, SwitchToTcpFailsWhenThePortNeverOpens) {
  auto never = tv({{"port", 41234}, {"tcpip", {{"never_listen", true}}}});
  auto odd = tv({{"port", 41234}, {"tcpip", {{"reply", "error: no tcp\n"}}}});
  start();
  auto t0 = Clock::now();
  EXPECT_EQ(failure_of([&] { adb_->adb_switch_to_tcp(never, 41234, 10s, nullptr); }),
            AdbError::wireless_error(WirelessErrorKind::tcpip_failed));
  EXPECT_GT(secs_since(t0), 9.5);
  EXPECT_EQ(failure_of([&] { adb_->adb_switch_to_tcp(odd, 41234, 10s, nullptr); }),
            AdbError::wireless_error(WirelessErrorKind::tcpip_failed));
}

TEST_F(SimTvTest, DeviceListCommandOnAFreshServerShowsNoPhantomEntries) {
  auto ok = tv(), prompt = tv({{"auth", "reject"}});
  start();
  testing::TestApp app;
  app.state.store_adb(adb_);
  auto a = app.call("device_list");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.dump(), "[]");
  adb_->adb_connect(ok, 5555);
  failure_of([&] { adb_->adb_connect(prompt, 5555); });
  env_.adb({"kill-server"});  // the next adb run starts the server and says so on stderr
  auto raw = run_adb_with_timeout(testing::system_adb(), {"devices", "-l"}, 30s, "adb");
  EXPECT_NE(raw.stderr_bytes.find("* daemon"), std::string::npos);
  env_.adb({"connect", ok + ":5555"});
  failure_of([&] { adb_->adb_connect(prompt, 5555); });
  env_.adb({"kill-server"});
  a = app.call("device_list");
  ASSERT_TRUE(a.ok) << a.value;
  for (auto& d : a.value) EXPECT_NE(d["serial"], "*");
  env_.adb({"connect", ok + ":5555"});
  failure_of([&] { adb_->adb_connect(prompt, 5555); });
  a = app.call("device_list");
  ASSERT_TRUE(a.ok);
  std::map<std::string, std::string> states;
  for (auto& d : a.value) states[d["serial"]] = d["state"];
  EXPECT_EQ(states, (std::map<std::string, std::string>{{ok + ":5555", "device"}, {prompt + ":5555", "unauthorized"}}));
}

}  // namespace
}  // namespace tarsel
