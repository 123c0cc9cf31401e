// workspace_batch through the dispatcher, on the scripted backend.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "provisioning/tv_scripts.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

struct WorkspaceBatch : ::testing::Test {
  testing::TestApp app;
  std::shared_ptr<ScriptedAdbBackend> tv = std::make_shared<ScriptedAdbBackend>();
  Answer call(Json serials, Json action, Json concurrency = 2) {
    return app.call("workspace_batch", Json{{"serials", serials}, {"action", action}, {"concurrency", concurrency}});
  }
  std::vector<std::string> event_serials() const {
    std::vector<std::string> out;
    for (auto& [name, p] : app.events.events())
      if (name == "workspace://action") out.push_back(p["outcome"]["serial"]);
    return out;
  }
};

TEST_F(WorkspaceBatch, DecodingTheAction) {
  app.state.store_adb(tv);
  const std::string frame = "invalid args `action` for command `workspace_batch`: ";
  struct Case {
    Json action;
    std::string want;  // "" = accepted
  } cases[] = {
      {{{"type", "uninstall"}, {"apkPath", "/x"}}, ""},
      {Json::array({"launcher_on"}), ""},
      {{{"type", "Install"}},
       frame + "unknown variant `Install`, expected one of `install`, `uninstall`, `launcher_on`, `launcher_off`"},
      {{{"type", "install"}, {"apkPath", "/x"}, {"versionCode", 1}}, frame + "missing field `sha256`"},
      {{{"type", "install"}, {"versionCode", -1}}, frame + "invalid value: integer `-1`, expected u64"},
      {{{"type", "install"}, {"apkPath", 3}}, frame + "invalid type: integer `3`, expected path string"},
      {{{"apkPath", "/x"}}, frame + "missing field `type`"},
      {{{"type", 1}}, frame + "invalid type: integer `1`, expected variant identifier"},
      {"install", frame + "invalid type: string \"install\", expected internally tagged enum BatchAction"},
      {Json::array({"install", "/x"}),
       frame + "invalid length 1, expected struct variant BatchAction::Install with 3 elements"},
      {Json::array({"uninstall", 1}), frame + "invalid length 1, expected 0 elements in sequence"},
  };
  for (const auto& c : cases) {
    Answer a = call(Json::array(), c.action);
    if (c.want.empty())
      EXPECT_EQ(a.value.dump(), "[]") << c.action;
    else
      EXPECT_EQ(a.error_text(), c.want) << c.action;
  }
  EXPECT_TRUE(app.events.events().empty());
}

TEST_F(WorkspaceBatch, EveryEventCarriesTheCallsBatchId) {
  app.state.store_adb(tv);
  tv->on_shell_prefix("", AdbError::offline());
  Json args{{"serials", Json::array({"A", "B"})}, {"action", {{"type", "launcher_on"}}}, {"concurrency", 2}};
  args["batchId"] = "0f8e-B2";
  ASSERT_TRUE(app.call("workspace_batch", args).ok);
  std::vector<std::string> ids;
  for (auto& [name, p] : app.events.events()) ids.push_back(p.value("batchId", "-"));
  EXPECT_EQ(ids, (std::vector<std::string>{"0f8e-B2", "0f8e-B2"}));

  const std::string frame = "invalid args `batchId` for command `workspace_batch`: ";
  for (Json bad : {Json(""), Json(std::string(65, 'a')), Json("a b"), Json("a\"}"), Json(7)}) {
    args["batchId"] = bad;
    Answer a = app.call("workspace_batch", args);
    EXPECT_EQ(a.error_text().rfind(frame, 0), 0u) << bad << " " << a.error_text();
  }
  EXPECT_EQ(app.events.events().size(), 2u);  // a refused id runs nothing
}

TEST_F(WorkspaceBatch, InstallChecksTheApkOnceBeforeAnyTv) {
  app.state.store_adb(tv);
  tv->on_shell_prefix("", AdbError::offline());
  fs::path outside = app.folders.root() / "x.apk";
  std::ofstream(outside) << "x";
  fs::create_directories(app.folders.root() / "cache" / "apk");
  Json install{
      {"type", "install"}, {"apkPath", outside.string()}, {"sha256", std::string(64, 'a')}, {"versionCode", 1}};
  EXPECT_EQ(call(Json::array({"A", "B"}), install).error_text(), "apk outside the verified cache");
  EXPECT_EQ(call(Json::array(), install).error_text(), "apk outside the verified cache");  // also with no TV
  EXPECT_TRUE(tv->calls().empty());
  EXPECT_TRUE(app.events.events().empty());
  EXPECT_EQ(app.call("workspace_batch",
                     Json{{"serials", Json::array()}, {"action", {{"type", "uninstall"}}}, {"concurrency", 1}})
                .value.dump(),
            "[]");
}

TEST_F(WorkspaceBatch, OutcomesInInputOrderEventsAsTvsFinish) {
  app.state.store_adb(tv);
  // B answers at once, A and C slowly: B's event comes first, the answer keeps the order.
  tv->on_every_call([](const ScriptedAdbBackend::Call& c) {
    std::this_thread::sleep_for(std::chrono::milliseconds(c.serial == "B" ? 0 : 60));
  });
  tv->on_shell_for("A", s(L::kOwnerListing), testing::kOwnersLauncher);
  tv->on_shell_for("B", s(L::kOwnerListing), AdbError::offline());
  tv->on_shell_for("C", s(L::kOwnerListing), testing::Panic{"scripted crash"});
  tv->on_shell_for("A", s(L::kResolveHome), testing::kResolveLauncher);
  Answer a = call(Json::array({"A", "B", "C", "B"}), {{"type", "launcher_off"}}, 8);
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.dump(), R"([{"serial":"A","status":"fail","code":"device_owner_pins_home"},)"
                            R"({"serial":"B","status":"fail","code":"offline","detail":"device offline"},)"
                            R"({"serial":"C","status":"fail","code":"unknown"},)"
                            R"({"serial":"B","status":"fail","code":"offline","detail":"device offline"}])");
  auto order = event_serials();
  ASSERT_EQ(order.size(), 4u);  // the crashed action still has its event
  EXPECT_EQ(order[0], "B");
  EXPECT_EQ(order[1], "B");
}

TEST_F(WorkspaceBatch, BoundsTheTvsAtOnce) {
  for (auto [concurrency, want] : std::vector<std::pair<int, int>>{{0, 1}, {100, 8}}) {
    auto t = std::make_shared<ScriptedAdbBackend>();
    std::mutex mu;
    int in_flight = 0, max_seen = 0;
    t->on_uninstall("", {s("Success\n")});
    t->on_shell_prefix("", [&](const std::string&, const std::string& cmd) {
      {
        std::lock_guard l(mu);
        max_seen = std::max(max_seen, ++in_flight);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      std::lock_guard l(mu);
      --in_flight;
      return cmd == s(L::kOwnerListing) ? s("no owners\n") : s("");
    });
    app.state.store_adb(t);
    Json serials = Json::array();
    for (int i = 0; i < 10; ++i) serials.push_back("TV" + std::to_string(i));
    Answer a = call(serials, {{"type", "uninstall"}}, concurrency);
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_EQ(a.value.size(), 10u);
    EXPECT_EQ(max_seen, want) << concurrency;
  }
}

}  // namespace
}  // namespace tarsel
