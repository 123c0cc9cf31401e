// adb's limits for real: Debian's adb 29 (client and server) against
// simulated TVs. A list past 64 KiB, which adb's own client prints cut, is
// answered whole by device_list; a connect past the ceiling is refused
// before adb runs it.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "device/adb/adb_exe.h"
#include "simtv/sim_test.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using testing::TestApp;

class AdbLimitsSimTv : public testing::SimTvFixture {
 protected:
  // adb 29's server does not end while hundreds of its TVs go away at
  // once (the fleet ends before the server): it ends first.
  void TearDown() override { env_.adb({"kill-server"}); }

  // `adb connect` for each host, sixteen at a time.
  void connect_all(const std::vector<std::string>& hosts) {
    std::vector<std::future<void>> workers;
    std::atomic<std::size_t> next{0};
    for (int w = 0; w < 16; ++w)
      workers.push_back(std::async(std::launch::async, [&] {
        for (std::size_t i; (i = next++) < hosts.size();) env_.adb({"connect", hosts[i] + ":5555"});
      }));
    for (auto& w : workers) w.get();
  }
};

// 300 TVs with long model names: about 84 KB of `devices -l`.
TEST_F(AdbLimitsSimTv, AListPast64KiBIsAnsweredWhole) {
  const std::string model = "Sim_TV_" + std::string(83, 'X');
  const Json props = {{"ro.product.model", model},
                      {"ro.product.name", "simtv_" + std::string(54, 'n')},
                      {"ro.product.device", "simtv_" + std::string(54, 'd')}};
  std::vector<std::string> hosts;
  for (int i = 0; i < 300; ++i) hosts.push_back(tv({{"model", {{"props", props}}}}));
  const std::string extra = tv({{"model", {{"props", props}}}});
  start();
  connect_all(hosts);

  // adb's own client prints a sixteenth of the list, the first serial spilled.
  const std::string printed = env_.adb({"devices", "-l"});
  EXPECT_LT(std::count(printed.begin(), printed.end(), '\n'), 40) << printed.substr(0, 200);

  TestApp app;
  app.state.store_adb(make_adb_exe(testing::system_adb()));
  auto a = app.call("device_list");
  ASSERT_TRUE(a.ok) << a.error_text();
  std::set<std::string> listed, want;
  std::size_t with_model = 0;
  for (const auto& e : a.value) {
    listed.insert(e["serial"].get<std::string>());
    EXPECT_EQ(e["state"], "device");
    if (e.contains("model")) {
      EXPECT_EQ(e["model"], "Sim TV " + std::string(83, 'X'));
      ++with_model;
    }
  }
  for (const auto& h : hosts) want.insert(h + ":5555");
  EXPECT_EQ(a.value.size(), 300u);
  EXPECT_EQ(listed, want);
  EXPECT_GT(with_model, 0u);

  // One more through the program: its room check and its entry come from
  // the same long list.
  auto c = app.call("device_connect", {{"ip", extra}, {"port", 5555}});
  ASSERT_TRUE(c.ok) << c.error_text();
  EXPECT_EQ(c.value["serial"], extra + ":5555");
  EXPECT_EQ(c.value["state"], "device");
  EXPECT_EQ(app.call("device_list").value.size(), 301u);
}

TEST_F(AdbLimitsSimTv, AConnectPastTheCeilingIsRefused) {
  auto first = tv(), second = tv(), third = tv();
  start();
  TestApp app;
  app.state.store_adb(make_adb_exe(testing::system_adb(), {.device_ceiling = 2}));
  for (const auto& host : {first, second})
    ASSERT_TRUE(app.call("device_connect", {{"ip", host}, {"port", 5555}}).ok) << host;

  EXPECT_EQ(app.call("device_connect", {{"ip", third}, {"port", 5555}}).error_text(),
            "connect failed: adb 29.0.6-debian already holds 2 TVs and one adb server keeps at most 2; disconnect "
            "TVs that are done (adb disconnect, or restart the adb server) before connecting more");
  const std::string listed = env_.adb({"devices"});
  EXPECT_EQ(listed.find(third), std::string::npos) << listed;
  // A TV adb holds reconnects; once one is disconnected the third has room.
  EXPECT_TRUE(app.call("device_connect", {{"ip", first}, {"port", 5555}}).ok);
  env_.adb({"disconnect", second + ":5555"});
  auto a = app.call("device_connect", {{"ip", third}, {"port", 5555}});
  ASSERT_TRUE(a.ok) << a.error_text();
  EXPECT_EQ(a.value["serial"], third + ":5555");
}

}  // namespace
}  // namespace tarsel
