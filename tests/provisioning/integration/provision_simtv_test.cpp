// Provisioning end to end: the commands through the dispatcher, Debian's adb
// 29 (client and server) and simulated TVs speaking the ADB wire protocol on
// private loopback addresses.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "device/adb/adb_exe.h"
#include "provisioning/launcher_constants.h"
#include "simtv/sim_fleet.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
namespace L = launcher;
using testing::AdbServerEnv;
using testing::SimFleet;

const std::string kApkDigest = "9b1f0c4e2a7d3568bce0a1f2d3c4b5a69788e7f6d5c4b3a2918f7e6d5c4b3a29";

std::string s(std::string_view v) { return std::string(v); }

std::string package_listing(int code) {
  return "  Package [dev.morvane.iptv] (7c1d2e3):\n    versionCode=" + std::to_string(code) +
         " minSdk=21 targetSdk=30\n    versionName=" + std::to_string(code / 100) + "." + std::to_string(code % 100 / 10) +
         ".0\n    User 0: installed=true enabled=0\n";
}

// What the simulated TV does not model by itself: the launcher's own
// commands, and the package listing's section header.
Json tv_model(int listed_code, Json extra = Json::object()) {
  Json m = {{"shell",
             {{s(L::kGrantSecureSettings), ""},
              {s(L::kForceStop), ""},
              {s(L::kPackageListing), listed_code ? package_listing(listed_code) : ""},
              {s(L::kOpenSettings), "Starting: Intent { act=android.settings.SETTINGS }\n"},
              {s(L::kStartHome), "Starting: Intent { act=android.intent.action.MAIN cat=[android.intent.category.HOME] }\n"}}},
            {"shell_prefix",
             {{s(L::kLaunch),
               "Starting: Intent { act=android.intent.action.MAIN cat=[android.intent.category.HOME] "
               "cmp=dev.morvane.iptv/.app.MainActivity }\nStatus: ok\nComplete\n"}}}};
  for (auto& [k, v] : extra.items()) m[k] = v;
  return m;
}

std::string summary(const Json& result) {
  std::string out;
  for (const auto& st : result["steps"]) {
    out += (out.empty() ? "" : " ") + st["id"].get<std::string>() + ":" + st["status"].get<std::string>();
    if (st.contains("code")) out += ":" + st["code"].get<std::string>();
  }
  return out;
}

class ProvisionSimTv : public ::testing::Test {
 protected:
  // One TV per loopback host; returns its adb serial.
  std::string tv(Json model, Json cfg = Json::object()) {
    std::string host = testing::unique_loopback_host();
    cfg["address"] = host + ":5555";
    cfg["model"] = std::move(model);
    tvs_.push_back(cfg);
    return host + ":5555";
  }
  void start() {
    fleet_ = std::make_unique<SimFleet>(Json{{"tvs", tvs_}});
    for (const auto& t : tvs_) {
      std::string addr = t["address"];
      env_.adb({"connect", addr});
    }
    app_.state.store_adb(make_adb_exe(testing::system_adb()));
    fs::create_directories(apk_.parent_path());
    std::ofstream(apk_) << R"({"package":"dev.morvane.iptv","versionCode":120,"versionName":"1.2.0"})";
  }
  Json job(const std::string& serial) const {
    return Json{{"serial", serial},           {"roomId", "room-" + serial},        {"roomNumber", "101"},
                {"apkPath", apk_.string()},   {"activationCode", "K7P2QX"},         {"installId", "inst-0001-abcdef01"},
                {"apkVersionCode", 120}};
  }
  Answer batch(const Json& jobs, int concurrency) {
    return app_.call("provision_batch", Json{{"jobs", jobs}, {"concurrency", concurrency}});
  }

  // The headless runner with its own XDG folders; adb is found where
  // ensure_adb looks first. Returns the answer lines ("ok …" / "err …").
  std::vector<std::string> invoke(const std::vector<std::string>& args, std::string* all = nullptr) {
    fs::path tools = xdg_data_ / "dev.morvane.tarselinstaller" / "platform-tools";
    if (!fs::exists(tools / "adb")) {
      fs::create_directories(tools);
      fs::create_symlink(testing::system_adb(), tools / "adb");
    }
    ::setenv("XDG_DATA_HOME", xdg_data_.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", xdg_cache_.c_str(), 1);
    std::string out = testing::run_capture(TARSEL_INVOKE, args);
    if (all) *all = out;
    std::vector<std::string> answers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("ok ") || line.starts_with("err ")) answers.push_back(line);
    return answers;
  }
  fs::path records_file() const { return xdg_data_ / "dev.morvane.tarselinstaller" / "launcher-records.json"; }

  AdbServerEnv env_;
  testing::TestApp app_;
  fs::path xdg_data_ = app_.folders.root() / "xdg-data";
  fs::path xdg_cache_ = app_.folders.root() / "xdg-cache";
  fs::path apk_ = app_.folders.root() / "cache" / "apk" / (kApkDigest + ".apk");
  Json tvs_ = Json::array();
  std::unique_ptr<SimFleet> fleet_;
};

TEST_F(ProvisionSimTv, BatchOfTypicalTvs) {
  const std::string launcher_home = "dev.morvane.iptv/.app.MainActivity";
  // The launcher takes the home role once it runs as device owner; the
  // simulated TV does not model that, so the clean TV's home is set ahead.
  auto clean = tv(tv_model(120, {{"home", launcher_home}}));
  auto account = tv(tv_model(120, {{"accounts", Json::array({{{"type", "com.google"}, {"name", "guest@gmail.com"}}})}}));
  auto provisioned = tv(tv_model(120, {{"home", launcher_home},
                                       {"device_owner", s(L::kAdminComponent)},
                                       {"packages", {{"dev.morvane.iptv", {{"versionCode", 120}, {"versionName", "1.2.0"}}}}}}));
  auto full = tv(tv_model(0, {{"free_kb", 0}}));
  auto newer = tv(tv_model(130, {{"packages", {{"dev.morvane.iptv", {{"versionCode", 130}, {"versionName", "1.3.0"}}}}}}));
  start();

  Answer a = batch(Json::array({job(clean), job(account), job(provisioned), job(full), job(newer)}), 4);
  ASSERT_TRUE(a.ok) << a.value;
  ASSERT_EQ(a.value.size(), 5u);
  EXPECT_EQ(summary(a.value[0]), "props:ok precheck:ok install:ok device_owner:ok grant:ok launch:ok verify:ok");
  EXPECT_EQ(a.value[0]["props"]["model"], "Sim_TV_55");
  EXPECT_TRUE(a.value[0]["ok"].get<bool>());
  EXPECT_EQ(summary(a.value[1]),
            "props:ok precheck:warn:accounts_present install:ok device_owner:fail:accounts_present grant:ok "
            "launch:ok verify:warn:home_not_set");
  EXPECT_EQ(a.value[1]["steps"][3]["accounts"].dump(), R"({"before":1,"types":["com.google"]})");
  EXPECT_EQ(summary(a.value[2]), "props:ok precheck:ok install:ok device_owner:ok grant:ok launch:ok verify:ok");
  EXPECT_EQ(a.value[2]["steps"][3]["detail"], "already device owner");
  EXPECT_EQ(summary(a.value[3]),
            "props:ok precheck:ok install:fail:insufficient_storage device_owner:skipped grant:skipped "
            "launch:skipped verify:skipped");
  EXPECT_EQ(summary(a.value[4]),
            "props:ok precheck:ok install:fail:version_downgrade device_owner:skipped grant:skipped "
            "launch:skipped verify:skipped");
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(a.value[i]["serial"], job(std::vector{clean, account, provisioned, full, newer}[i])["serial"]);

  // What the clean TV received: the activation extras, the owner set.
  auto log = fleet_->log(clean);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "shell:" + s(L::kLaunch) +
                          " --es iptv.activation_code K7P2QX --es iptv.install_id inst-0001-abcdef01"),
            log.end());
  EXPECT_EQ(fleet_->model(clean)["device_owner"], s(L::kAdminComponent));
  for (const auto& t : {clean, account, provisioned, full, newer}) EXPECT_TRUE(fleet_->unexpected(t).empty()) << t;
  // The activation code never shows in what the front end receives.
  EXPECT_EQ(a.value.dump().find("K7P2QX"), std::string::npos);

  // Per TV: each step's progress events come before its step event, steps in order.
  std::map<std::string, std::vector<std::string>> per_tv;
  for (const auto& [name, p] : app_.events.events()) {
    std::string serial = p["serial"];
    if (name == "provision://progress") per_tv[serial].push_back("p:" + p["step"].get<std::string>());
    else per_tv[serial].push_back("s:" + p["step"]["id"].get<std::string>());
  }
  const std::vector<std::string> order = {"props", "precheck", "install", "device_owner", "grant", "launch", "verify"};
  for (const auto& [serial, evs] : per_tv) {
    std::size_t step = 0;
    for (const auto& e : evs) {
      ASSERT_LT(step, order.size()) << serial;
      EXPECT_EQ(e.substr(2), order[step]) << serial;
      if (e[0] == 's') ++step;
    }
    EXPECT_EQ(step, 7u) << serial;
  }

  // The account is removed on the TV; the retry then makes the launcher owner.
  fleet_->set(account, "accounts", Json::array());
  Answer r = app_.call("device_owner_retry", {{"serial", account}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(summary(r.value), "precheck:ok device_owner:ok launch:ok verify:warn:home_not_set");
  EXPECT_TRUE(r.value["ok"].get<bool>());
  EXPECT_EQ(fleet_->model(account)["device_owner"], s(L::kAdminComponent));
  log = fleet_->log(account);
  EXPECT_EQ(log.back(), "shell:" + s(L::kResolveHome));
  EXPECT_NE(std::find(log.begin(), log.end(), "shell:" + s(L::kLaunch)), log.end());  // without extras

  EXPECT_EQ(app_.call("device_open_settings", {{"serial", clean}}).value.dump(),
            R"({"serial":")" + clean + R"(","status":"ok"})");
}

TEST_F(ProvisionSimTv, TvThatGoesOfflineMidRun) {
  auto t = tv(tv_model(120), {{"drop", Json::array({s(L::kGrantSecureSettings)})}});
  start();
  Answer a = batch(Json::array({job(t)}), 1);
  ASSERT_TRUE(a.ok) << a.value;
  const auto& steps = a.value[0]["steps"];
  std::size_t first_bad = 0;
  while (first_bad < steps.size() && steps[first_bad]["status"] == "ok") ++first_bad;
  ASSERT_LT(first_bad, steps.size()) << summary(a.value[0]);
  EXPECT_GE(first_bad, 4u) << summary(a.value[0]);  // the grant or a later step
  EXPECT_EQ(steps[first_bad]["status"], "fail") << summary(a.value[0]);
  EXPECT_EQ(steps[first_bad]["code"], "offline") << summary(a.value[0]);
  for (std::size_t i = first_bad + 1; i < steps.size(); ++i) EXPECT_EQ(steps[i]["status"], "skipped");
  EXPECT_FALSE(a.value[0]["ok"].get<bool>());
}

TEST_F(ProvisionSimTv, DeviceOwnerCommandThatNeverAnswers) {
  auto t = tv(tv_model(120), {{"hang", Json::array({s(L::kSetDeviceOwner)})}});
  start();
  Answer a = app_.call("device_owner_retry", {{"serial", t}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(summary(a.value), "precheck:ok device_owner:fail:timeout");
  const auto& owner = a.value["steps"][1];
  EXPECT_EQ(owner["command"], "dpm set-device-owner");
  EXPECT_EQ(owner["timeout_secs"], 30);
  EXPECT_FALSE(a.value["ok"].get<bool>());
}

TEST_F(ProvisionSimTv, HeadlessBatchOfEightAtConcurrencyFour) {
  std::vector<std::string> serials;
  for (int i = 0; i < 8; ++i) serials.push_back(tv(tv_model(120, {{"home", "dev.morvane.iptv/.app.MainActivity"}})));
  start();
  fs::path apk = xdg_cache_ / "dev.morvane.tarselinstaller" / "apk" / (kApkDigest + ".apk");
  fs::create_directories(apk.parent_path());
  fs::copy_file(apk_, apk);
  Json jobs = Json::array();
  for (const auto& sr : serials) {
    Json j = job(sr);
    j["apkPath"] = apk.string();
    jobs.push_back(j);
  }
  std::string out;
  invoke({"ensure_adb", "provision_batch", Json{{"jobs", jobs}, {"concurrency", 4}}.dump()}, &out);
  std::istringstream lines(out);
  std::string line;
  std::set<std::string> in_flight;
  std::size_t max_in_flight = 0;
  std::vector<std::string> answers;
  while (std::getline(lines, line)) {
    if (line.starts_with("event ")) {
      ASSERT_EQ(answers.size(), 1u) << "an event after the batch answered: " << line;  // only ensure_adb before
      auto sp = line.find(' ', 6);
      std::string name = line.substr(6, sp - 6);
      Json p = Json::parse(line.substr(sp + 1));
      if (name == "provision://progress") in_flight.insert(p["serial"]);
      if (name == "provision://step" && p["step"]["id"] == "verify") in_flight.erase(p["serial"].get<std::string>());
      max_in_flight = std::max(max_in_flight, in_flight.size());
    } else if (line.starts_with("ok ") || line.starts_with("err ")) {
      answers.push_back(line);
    }
  }
  ASSERT_EQ(answers.size(), 2u) << out;
  EXPECT_EQ(answers[0], "ok null");
  Json results = Json::parse(answers[1].substr(3));
  ASSERT_EQ(results.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(results[i]["serial"], serials[i]);
    EXPECT_EQ(summary(results[i]), "props:ok precheck:ok install:ok device_owner:ok grant:ok launch:ok verify:ok");
  }
  EXPECT_LE(max_in_flight, 4u);
  EXPECT_GE(max_in_flight, 2u);
}

TEST_F(ProvisionSimTv, LauncherSwitchKeepsAndRestoresTheHome) {
  const std::string own_home = "com.google.android.tvlauncher/.MainActivity";
  auto props = [](const std::string& serialno) {
    return Json{{"ro.serialno", serialno}, {"ro.product.model", "Sim_TV_55"}, {"ro.product.manufacturer", "Simvision"},
                {"ro.build.version.release", "11"}, {"ro.build.version.sdk", "30"}};
  };
  auto a = tv(tv_model(120, {{"props", props("HWA")}}));
  auto b = tv(tv_model(120, {{"props", props("HWB")}}));
  auto c = tv(tv_model(120, {{"props", props("HWC")}}));
  start();
  auto cat = [](const fs::path& p) { return testing::run_capture("/bin/cat", {p.string()}); };

  // Install through the console command: only the verified file goes out.
  fs::path apk = xdg_cache_ / "dev.morvane.tarselinstaller" / "apk" / (kApkDigest + ".apk");
  fs::create_directories(apk.parent_path());
  fs::copy_file(apk_, apk);
  std::string sum = testing::run_capture("/usr/bin/sha256sum", {apk.string()}).substr(0, 64);
  Json install{{"serial", a}, {"apkPath", apk.string()}, {"sha256", kApkDigest}, {"versionCode", 120}};
  EXPECT_EQ(invoke({"ensure_adb", "app_install", install.dump()}),
            (std::vector<std::string>{"ok null", "err \"checksum mismatch\""}));
  install["sha256"] = sum;
  EXPECT_EQ(invoke({"ensure_adb", "app_install", install.dump()}),
            (std::vector<std::string>{"ok null", R"(ok {"serial":")" + a + R"(","status":"ok"})"}));
  EXPECT_EQ(fleet_->installs(a).size(), 1u);

  auto on = [](const std::string& serial) { return Json{{"serial", serial}, {"on", true}}.dump(); };
  auto off = [](const std::string& serial) { return Json{{"serial", serial}, {"on", false}}.dump(); };
  const std::string ok_a = R"(ok {"serial":")" + a + R"(","status":"ok"})";
  EXPECT_EQ(invoke({"ensure_adb", "launcher_set", on(a)}), (std::vector<std::string>{"ok null", ok_a}));
  EXPECT_EQ(fleet_->model(a)["home"], s(L::kHomeComponent));
  EXPECT_NE(cat(records_file()).find("\"HWA\": {\n    \"previous\": \"" + own_home + "\""), std::string::npos)
      << cat(records_file());
  EXPECT_EQ(invoke({"ensure_adb", "launcher_set", off(a)}), (std::vector<std::string>{"ok null", ok_a}));
  EXPECT_EQ(fleet_->model(a)["home"], own_home);
  EXPECT_EQ(cat(records_file()), "{}");

  // A corrupt records file is kept aside; the action still answers.
  const std::string corrupt = R"({"HWZ": {"previous": "x.y/.Home"},)";
  { std::ofstream(records_file()) << corrupt; }
  EXPECT_EQ(invoke({"ensure_adb", "launcher_set", on(a)}), (std::vector<std::string>{"ok null", ok_a}));
  int kept = 0;
  for (auto& e : fs::directory_iterator(records_file().parent_path()))
    if (e.path().filename().string().starts_with("launcher-records.json.corrupt-")) kept += cat(e.path()) == corrupt;
  EXPECT_EQ(kept, 1);

  // Two processes switching launchers at once lose no record.
  std::thread t1([&] { invoke({"ensure_adb", "launcher_set", on(b)}); });
  std::thread t2([&] { invoke({"ensure_adb", "launcher_set", on(c)}); });
  t1.join();
  t2.join();
  std::string text = cat(records_file());
  for (auto key : {"HWA", "HWB", "HWC"}) EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << text;
  for (const auto& t : {a, b, c}) EXPECT_TRUE(fleet_->unexpected(t).empty()) << t;
}

}  // namespace
}  // namespace tarsel
