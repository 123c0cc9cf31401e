// The provisioning commands through the dispatcher, on the scripted backend.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

#include "core/blocking_pool.h"
#include "provisioning/tv_scripts.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

const std::string kDigest = "3f0a9c1e5b7d2468ace13579bdf02468ace13579bdf02468ace13579bdf02468";

struct Commands : ::testing::Test {
  TestApp app;
  std::shared_ptr<ScriptedAdbBackend> tv = std::make_shared<ScriptedAdbBackend>();
  fs::path cache = app.folders.root() / "cache" / "apk";
  fs::path apk = cache / (kDigest + ".apk");

  void SetUp() override {
    fs::create_directories(cache);
    std::ofstream(apk) << "PK\x03\x04 launcher";
  }
  void ready() { app.state.store_adb(tv); }
  Json job(const std::string& serial, const fs::path& path) const {
    return Json{{"serial", serial},
                {"roomId", "r-" + serial},
                {"roomNumber", "101"},
                {"apkPath", path.string()},
                {"apkVersionCode", 120}};
  }
  Answer batch(const Json& jobs, std::uint64_t concurrency) {
    return app.call("provision_batch", Json{{"jobs", jobs}, {"concurrency", concurrency}});
  }
  std::vector<std::pair<std::string, Json>> events_named(const std::string& name) const {
    std::vector<std::pair<std::string, Json>> out;
    for (auto& e : app.events.events())
      if (e.first == name) out.push_back(e);
    return out;
  }
};

TEST_F(Commands, BackendMissingAnswersAdbNotReadyAndSendsNothing) {
  for (auto [cmd, args] : std::vector<std::pair<std::string, Json>>{
           {"device_props", {{"serial", "TV"}}},
           {"device_precheck", {{"serial", "TV"}}},
           {"device_owner_retry", {{"serial", "TV"}}},
           {"device_open_settings", {{"serial", "TV"}}},
           {"provision_batch", {{"jobs", Json::array()}, {"concurrency", 2}}},
           {"app_uninstall", {{"serial", "TV"}}},
           {"launcher_set", {{"serial", "TV"}, {"on", true}}},
           {"app_install", {{"serial", "TV"}, {"apkPath", "/x"}, {"sha256", "ab"}, {"versionCode", 1}}},
       }) {
    app.folders.unresolvable = cmd == "launcher_set";  // the backend is checked before the folder
    EXPECT_EQ(app.call(cmd, args).error_text(), "adb not ready") << cmd;
  }
  EXPECT_TRUE(app.events.events().empty());
}

TEST_F(Commands, DevicePropsAndPrecheck) {
  ready();
  tv->on_props("TV", DeviceProps{"", "Bravia", "Sony", "9", 28});
  tv->on_shell_for("TV", "getprop ro.build.version.sdk", s("abc\n"));
  tv->on_shell_for("TV", "getprop ro.serialno", s("\n"));
  auto a = app.call("device_props", {{"serial", "TV"}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.dump(), R"({"serial":"TV","model":"Bravia","manufacturer":"Sony","androidVersion":"9","sdk":0})");

  tv->on_shell_for("TV", s(L::kOwnerListing), testing::kOwnersNone);
  tv->on_shell_for("TV", s(L::kUserListing), testing::kUsersOne);
  tv->on_shell_for("TV", s(L::kAccountListing), testing::kAccountsNone);
  tv->on_shell_for("TV", s(L::kPackageListing), "");
  a = app.call("device_precheck", {{"serial", "TV"}});
  EXPECT_EQ(
      a.value.dump(),
      R"({"alreadyOwner":false,"otherOwner":null,"accounts":0,"accountTypes":[],"extraUsers":0,"appInstalledVersion":null})");

  tv->on_shell_for("OFF", s(L::kOwnerListing), AdbError::offline());
  EXPECT_EQ(app.call("device_precheck", {{"serial", "OFF"}}).error_text(), "device offline");
  tv->on_shell_for("SLOW", s(L::kOwnerListing), s(""));
  tv->on_shell_for("SLOW", s(L::kUserListing), s(""));
  tv->on_shell_for("SLOW", s(L::kAccountListing), AdbError::timeout("dumpsys account", 45));
  EXPECT_EQ(app.call("device_precheck", {{"serial", "SLOW"}}).error_text(), "timeout: dumpsys account (45 s)");
  EXPECT_EQ(tv->shell_commands("SLOW").size(), 3u);  // the package listing is not sent
  EXPECT_EQ(app.call("device_props", {{"serial", 5}}).error_text(),
            "invalid args `serial` for command `device_props`: invalid type: integer `5`, expected a string");
}

TEST_F(Commands, OpenSettingsVerdicts) {
  ready();
  struct Case {
    testing::Scripted<std::string> out;
    std::string want;
  } cases[] = {
      {s("Starting: Intent { act=android.settings.SETTINGS }\n"), R"({"serial":"TV","status":"ok"})"},
      {s("Error: Activity not started, unable to resolve Intent"),
       R"({"serial":"TV","status":"fail","code":"settings_unavailable"})"},
      {s("unable to resolve Intent"), R"({"serial":"TV","status":"fail","code":"settings_unavailable"})"},
      {s("java.lang.SecurityException: x"), R"({"serial":"TV","status":"fail","code":"settings_unavailable"})"},
      {s("error: exception lower case"), R"({"serial":"TV","status":"ok"})"},
      {AdbError::unauthorized(), R"({"serial":"TV","status":"fail","code":"unauthorized","detail":")" +
                                     adb_error_display(AdbError::unauthorized()) + "\"}"},
  };
  for (const auto& c : cases) {
    auto t = std::make_shared<ScriptedAdbBackend>();
    t->on_shell_for("TV", s(L::kOpenSettings), c.out);
    app.state.store_adb(t);
    EXPECT_EQ(app.call("device_open_settings", {{"serial", "TV"}}).value.dump(), c.want);
  }
}

TEST_F(Commands, DeviceOwnerRetry) {
  ready();
  testing::script_clean_tv(*tv, "TV");
  tv->on_shell_for("TV", s(L::kPackageListing), testing::package_listing(120));
  auto a = app.call("device_owner_retry", {{"serial", "TV"}});
  ASSERT_TRUE(a.ok) << a.value;
  std::vector<std::string> ids;
  for (auto& st : a.value["steps"]) ids.push_back(st["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"precheck", "device_owner", "launch", "verify"}));
  EXPECT_TRUE(a.value["props"].is_null());
  EXPECT_TRUE(a.value["ok"].get<bool>());
  EXPECT_EQ(events_named("provision://step").size(), 4u);
  EXPECT_EQ(tv->shell_commands("TV").back(), s(L::kResolveHome));
  auto cmds = tv->shell_commands("TV");
  EXPECT_NE(std::find(cmds.begin(), cmds.end(), s(L::kLaunch)), cmds.end());  // no extras

  // Accounts still there: two records, nothing of launch/verify sent or emitted.
  auto t2 = std::make_shared<ScriptedAdbBackend>();
  testing::script_clean_tv(*t2, "TV2");
  t2->on_shell_for("TV2", s(L::kAccountListing), testing::kAccountsGoogle);
  app.state.store_adb(t2);
  a = app.call("device_owner_retry", {{"serial", "TV2"}});
  EXPECT_EQ(a.value["steps"].size(), 2u);
  EXPECT_FALSE(a.value["ok"].get<bool>());
  EXPECT_EQ(a.value["steps"][1]["code"], "accounts_present");
  for (auto& e : events_named("provision://step"))
    if (e.second["serial"] == "TV2") EXPECT_NE(e.second["step"]["status"], "skipped");
  cmds = t2->shell_commands("TV2");
  EXPECT_EQ(std::find(cmds.begin(), cmds.end(), s(L::kForceStop)), cmds.end());

  // Offline: one record.
  auto t3 = std::make_shared<ScriptedAdbBackend>();
  t3->on_shell_for("TV3", s(L::kOwnerListing), AdbError::not_found("TV3"));
  app.state.store_adb(t3);
  a = app.call("device_owner_retry", {{"serial", "TV3"}});
  EXPECT_EQ(a.value["steps"].size(), 1u);
  EXPECT_EQ(a.value["steps"][0]["code"], "offline");
}

TEST_F(Commands, BatchApkChecksComeBeforeAnyTv) {
  ready();
  tv->on_shell_prefix("", AdbError::offline());
  fs::path outside = app.folders.root() / "elsewhere" / (kDigest + ".apk");
  fs::create_directories(outside.parent_path());
  std::ofstream(outside) << "x";
  fs::path sibling = app.folders.root() / "cache" / "apk2" / (kDigest + ".apk");
  fs::create_directories(sibling.parent_path());
  std::ofstream(sibling) << "x";
  fs::path part = cache / (kDigest + ".apk.part");
  std::ofstream(part) << "x";
  fs::path short_name = cache / "launcher.apk";
  std::ofstream(short_name) << "x";
  fs::create_symlink(apk, app.folders.root() / "link-in.apk");
  fs::create_symlink(outside, cache / (std::string(64, 'a') + ".apk"));
  struct Case {
    fs::path path;
    std::string want;
  } cases[] = {
      {cache / "gone.apk", "apk missing"},
      {outside, "apk outside the verified cache"},
      {sibling, "apk outside the verified cache"},
      {part, "apk outside the verified cache"},
      {short_name, "apk outside the verified cache"},
      {cache / (std::string(64, 'a') + ".apk"), "apk outside the verified cache"},  // a link leading out
      {cache, "apk outside the verified cache"},
  };
  for (const auto& c : cases) {
    Answer a = batch(Json::array({job("TV1", apk), job("TV2", c.path)}), 2);
    EXPECT_EQ(a.error_text(), c.want) << c.path;
  }
  EXPECT_TRUE(tv->calls().empty());
  EXPECT_TRUE(app.events.events().empty());

  // A link into the cache, and parent segments, are fine; the TV sees the canonical file.
  testing::script_clean_tv(*tv, "TV1");
  Answer a = batch(Json::array({job("TV1", app.folders.root() / "link-in.apk")}), 1);
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(tv->calls_of("install").at(0).detail, fs::canonical(apk).string());
  a = batch(Json::array({job("TV1", cache / ".." / "apk" / (kDigest + ".apk"))}), 1);
  EXPECT_TRUE(a.ok) << a.value;

  fs::remove_all(cache);
  EXPECT_EQ(batch(Json::array({job("TV1", app.folders.root() / "elsewhere" / (kDigest + ".apk"))}), 1).error_text(),
            "No such file or directory (os error 2)");
  EXPECT_EQ(batch(Json::array(), 1).value.dump(), "[]");  // no job, nothing to examine
}

TEST_F(Commands, BatchArguments) {
  ready();
  struct Case {
    Json jobs;
    Json concurrency;
    std::string want;
  } cases[] = {
      {Json::array({Json{{"serial", "A"}, {"roomId", "1"}, {"roomNumber", "1"}}}), 1,
       "invalid args `jobs` for command `provision_batch`: missing field `apkPath`"},
      {Json::array(
           {Json{{"serial", "A"}, {"roomId", "1"}, {"roomNumber", "1"}, {"apkPath", "/x"}, {"apkVersionCode", -1}}}),
       1, "invalid args `jobs` for command `provision_batch`: invalid value: integer `-1`, expected u64"},
      {Json::array(
           {Json{{"serial", "A"}, {"roomId", "1"}, {"roomNumber", "1"}, {"apkPath", "/x"}, {"apkVersionCode", 1.5}}}),
       1, "invalid args `jobs` for command `provision_batch`: invalid type: floating point `1.5`, expected u64"},
      {Json::array({Json{{"serial", 7}, {"roomId", "1"}, {"roomNumber", "1"}, {"apkPath", "/x"}}}), 1,
       "invalid args `jobs` for command `provision_batch`: invalid type: integer `7`, expected a string"},
      {Json::array({"A"}), 1,
       "invalid args `jobs` for command `provision_batch`: invalid type: string \"A\", expected struct ProvisionJob"},
      {Json::array({Json::array({"A"})}), 1,
       "invalid args `jobs` for command `provision_batch`: invalid length 1, expected struct ProvisionJob with 7 "
       "elements"},
      {Json::object(), 1, "invalid args `jobs` for command `provision_batch`: invalid type: map, expected a sequence"},
      {Json::array(), -1,
       "invalid args `concurrency` for command `provision_batch`: invalid value: integer `-1`, expected usize"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app.call("provision_batch", Json{{"jobs", c.jobs}, {"concurrency", c.concurrency}}).error_text(), c.want)
        << c.jobs;
  // null optionals are none.
  Json j = job("A", apk);
  j["apkVersionCode"] = nullptr;
  j["activationCode"] = nullptr;
  j["installId"] = nullptr;
  testing::script_clean_tv(*tv, "A");
  EXPECT_TRUE(batch(Json::array({j}), 1).ok);
}

// Every call sleeps a little and counts the TVs inside an adb call at once.
struct Gauge {
  std::mutex mu;
  std::map<std::string, int> busy;
  int in_flight = 0;
  int max_seen = 0;
  void hook(ScriptedAdbBackend& tv, std::function<int(const std::string&)> delay_ms) {
    tv.on_every_call([this, delay_ms](const ScriptedAdbBackend::Call& c) {
      {
        std::lock_guard l(mu);
        if (busy[c.serial]++ == 0) max_seen = std::max(max_seen, ++in_flight);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(c.serial)));
      std::lock_guard l(mu);
      if (--busy[c.serial] == 0) --in_flight;
    });
  }
};

TEST_F(Commands, BatchBoundsTheTvsAndAnswersInJobOrder) {
  struct Case {
    std::uint64_t concurrency;
    int jobs;
    int want_max;
  } cases[] = {{0, 3, 1}, {1, 3, 1}, {3, 10, 3}, {20, 10, 8}};
  for (const auto& c : cases) {
    auto t = std::make_shared<ScriptedAdbBackend>();
    Gauge gauge;
    gauge.hook(*t, [&](const std::string& serial) { return serial == "TV0" ? 6 : 2; });  // the first job is slowest
    Json jobs = Json::array();
    for (int i = 0; i < c.jobs; ++i) {
      testing::script_clean_tv(*t, "TV" + std::to_string(i));
      jobs.push_back(job("TV" + std::to_string(i), apk));
    }
    app.state.store_adb(t);
    Answer a = batch(jobs, c.concurrency);
    ASSERT_TRUE(a.ok) << a.value;
    ASSERT_EQ(a.value.size(), static_cast<std::size_t>(c.jobs));
    for (int i = 0; i < c.jobs; ++i) {
      EXPECT_EQ(a.value[i]["serial"], "TV" + std::to_string(i));
      EXPECT_TRUE(a.value[i]["ok"].get<bool>()) << a.value[i];
    }
    EXPECT_EQ(gauge.max_seen, c.want_max) << "concurrency " << c.concurrency;
    if (c.want_max == 1) {  // one at a time, in job order
      std::vector<std::string> order;
      for (auto& call : t->calls())
        if (order.empty() || order.back() != call.serial) order.push_back(call.serial);
      EXPECT_EQ(order, (std::vector<std::string>{"TV0", "TV1", "TV2"}));
    }
  }
}

// A TV waiting for its turn holds no thread: 2,000 TVs at concurrency 8
// keep the pool at a handful of threads, and a command issued meanwhile is
// answered while the batch still runs.
TEST_F(Commands, ALargeBatchLeavesThePoolToOtherCommands) {
  constexpr int kTvs = 2000;
  auto t = std::make_shared<ScriptedAdbBackend>();
  Json jobs = Json::array();
  for (int i = 0; i < kTvs; ++i) {
    testing::script_clean_tv(*t, "TV" + std::to_string(i));
    jobs.push_back(job("TV" + std::to_string(i), apk));
  }
  t->on_props("IDLE", DeviceProps{"HW-IDLE", "Bravia 4K", "Sony", "11", 30});
  std::atomic<int> tv_calls{0};
  t->on_every_call([&](const ScriptedAdbBackend::Call& c) {
    if (c.serial == "IDLE") return;
    ++tv_calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // each adb run takes a while
  });
  app.state.store_adb(t);

  const std::size_t threads_before = runtime().thread_count();
  std::atomic<bool> batch_done{false};
  std::atomic<std::size_t> most_threads{threads_before};
  Answer result;
  std::thread runner([&] {
    result = batch(jobs, 8);
    batch_done = true;
  });
  std::thread sampler([&] {
    while (!batch_done) {
      most_threads = std::max(most_threads.load(), runtime().thread_count());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  while (tv_calls < 500 && !batch_done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Answer props = app.call("device_props", {{"serial", "IDLE"}});
  const bool answered_during_the_batch = !batch_done;
  runner.join();
  sampler.join();

  ASSERT_TRUE(props.ok) << props.value;
  EXPECT_EQ(props.value["serial"], "HW-IDLE");
  EXPECT_TRUE(answered_during_the_batch);
  // The batch command, its eight TVs and the other command, on top of the
  // idle threads earlier tests left (they are reused first). A TV's permit
  // is free a moment before its thread is idle again, so the next TV may
  // briefly start a thread of its own: at most twice the eight.
  std::printf("pool threads: %zu before, at most %zu during the batch of %d TVs\n", threads_before, most_threads.load(),
              kTvs);
  EXPECT_LE(most_threads.load(), threads_before + 1 + 2 * 8 + 1);
  ASSERT_TRUE(result.ok) << result.value;
  ASSERT_EQ(result.value.size(), static_cast<std::size_t>(kTvs));
  for (int i = 0; i < kTvs; i += 250) {
    EXPECT_EQ(result.value[i]["serial"], "TV" + std::to_string(i));
    EXPECT_TRUE(result.value[i]["ok"].get<bool>()) << result.value[i];
  }
}

TEST_F(Commands, BatchEventsPerTvAndTheFallbackResult) {
  ready();
  testing::script_clean_tv(*tv, "GOOD");
  testing::script_clean_tv(*tv, "FULL");
  tv->on_install("FULL", {s("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n")});
  tv->on_shell_sequence_for("FULL", s(L::kPackageListing), {testing::kPackageAbsent});
  testing::script_clean_tv(*tv, "BOOM");
  tv->on_shell_for("BOOM", "getprop ro.serialno", testing::Panic{"scripted crash"});  // not an adb failure
  Answer a = batch(Json::array({job("BOOM", apk), job("FULL", apk), job("GOOD", apk)}), 3);
  ASSERT_TRUE(a.ok) << a.value;
  ASSERT_EQ(a.value.size(), 3u);
  EXPECT_EQ(a.value[0].dump(), R"({"serial":"BOOM","props":null,"steps":[],"ok":false})");
  EXPECT_FALSE(a.value[1]["ok"].get<bool>());
  EXPECT_TRUE(a.value[2]["ok"].get<bool>());

  // Per TV: progress events, then one step event per step, in step order.
  std::vector<std::string> full;
  for (auto& [name, p] : app.events.events()) {
    if (p["serial"] != "FULL") continue;
    if (name == "provision://progress")
      full.push_back("progress " + p["step"].get<std::string>() + " " + p["command"].get<std::string>());
    else
      full.push_back("step " + p["step"]["id"].get<std::string>() + " " + p["step"]["status"].get<std::string>());
  }
  EXPECT_EQ(full, (std::vector<std::string>{
                      "progress props getprop", "step props ok", "progress precheck dpm list-owners",
                      "progress precheck pm list users", "progress precheck dumpsys account",
                      "progress precheck dumpsys package", "step precheck ok", "progress install install",
                      "progress install dumpsys package", "step install fail", "step device_owner skipped",
                      "step grant skipped", "step launch skipped", "step verify skipped"}));
  // The payloads, keys in order.
  bool seen_progress = false, seen_step = false;
  for (auto& [name, p] : app.events.events()) {
    if (p["serial"] != "FULL") continue;
    if (name == "provision://progress" && !seen_progress) {
      seen_progress = true;
      EXPECT_EQ(p.dump(), R"({"serial":"FULL","step":"props","command":"getprop"})");
    } else if (name == "provision://step" && !seen_step) {
      seen_step = true;
      p["step"]["duration_ms"] = 0;
      EXPECT_EQ(
          p.dump(),
          R"({"serial":"FULL","step":{"id":"props","status":"ok","detail":"Sony Bravia 4K · Android 11","duration_ms":0,"command":"getprop"}})");
    }
  }
  EXPECT_TRUE(seen_progress && seen_step);
}

TEST_F(Commands, SingleDeviceAppCommands) {
  ready();
  tv->on_shell_prefix("", AdbError::offline());
  // The APK check precedes any adb work, even with an offline TV.
  Json args{{"serial", "TV"}, {"apkPath", (cache / "gone.apk").string()}, {"sha256", kDigest}, {"versionCode", 0}};
  EXPECT_EQ(app.call("app_install", args).error_text(), "apk missing");
  EXPECT_TRUE(tv->calls().empty());
  args["versionCode"] = -1;
  EXPECT_EQ(app.call("app_install", args).error_text(),
            "invalid args `versionCode` for command `app_install`: invalid value: integer `-1`, expected u64");
  args["versionCode"] = "5";
  EXPECT_EQ(app.call("app_install", args).error_text(),
            "invalid args `versionCode` for command `app_install`: invalid type: string \"5\", expected u64");
  EXPECT_EQ(app.call("launcher_set", {{"serial", "TV"}, {"on", "true"}}).error_text(),
            "invalid args `on` for command `launcher_set`: invalid type: string \"true\", expected a boolean");
  // A TV that is gone still answers an outcome.
  EXPECT_EQ(app.call("launcher_set", {{"serial", "TV"}, {"on", false}}).value.dump(),
            R"({"serial":"TV","status":"fail","code":"offline","detail":"device offline"})");
  EXPECT_EQ(app.call("app_uninstall", {{"serial", "TV"}}).value.dump(),
            R"({"serial":"TV","status":"fail","code":"offline","detail":"device offline"})");
  app.folders.unresolvable = true;
  EXPECT_EQ(app.call("app_uninstall", {{"serial", "TV"}}).error_text(), "unknown path");
}

}  // namespace
}  // namespace tarsel
