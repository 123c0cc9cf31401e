// Provisioning end to end: the commands through the dispatcher, Debian's adb
// 29 (client and server) and simulated TVs speaking the ADB wire protocol on
// private loopback addresses.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "../test_names.h"
#include "device/adb/adb_exe.h"
#include "simtv/sim_fleet.h"

namespace tarsel {
namespace {

using testing::AdbServerEnv;
using testing::SimFleet;

const std::string kApkDigest = "9b1f0c4e2a7d3568bce0a1f2d3c4b5a69788e7f6d5c4b3a2918f7e6d5c4b3a29";

// A TV model with the launcher installed at `code`, over `model`.
Json with_launcher(int code, Json model = Json::object()) {
  model["packages"] = {{s(L::kPackage),
                        {{"versionCode", code},
                         {"versionName", std::to_string(code / 100) + "." + std::to_string(code % 100 / 10) + ".0"}}}};
  return model;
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
    return Json{{"serial", serial},         {"roomId", "room-" + serial}, {"roomNumber", "101"},
                {"apkPath", apk_.string()}, {"activationCode", "K7P2QX"}, {"installId", "inst-0001-abcdef01"},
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
  // The clean TV's home becomes the launcher only through the launch as
  // device owner; the TV with an account keeps its own home.
  auto clean = tv(Json::object());
  auto account = tv({{"accounts", Json::array({{{"type", "com.google"}, {"name", "guest@gmail.com"}}})}});
  auto provisioned = tv(with_launcher(120, {{"device_owner", s(L::kAdminComponent)}}));
  auto full = tv({{"free_kb", 0}});
  auto newer = tv(with_launcher(130));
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
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(a.value[i]["serial"], job(std::vector{clean, account, provisioned, full, newer}[i])["serial"]);

  // What the clean TV received: the activation extras, the owner set.
  auto log = fleet_->log(clean);
  EXPECT_NE(
      std::find(log.begin(), log.end(),
                "shell:" + s(L::kLaunch) + " --es iptv.activation_code K7P2QX --es iptv.install_id inst-0001-abcdef01"),
      log.end());
  Json clean_tv = fleet_->model(clean);
  EXPECT_EQ(clean_tv["device_owner"], s(L::kAdminComponent));
  EXPECT_EQ(clean_tv["home"], s(L::kHomeComponent));
  EXPECT_EQ(clean_tv["packages"][s(L::kPackage)]["versionCode"], 120);
  EXPECT_EQ(clean_tv["packages"][s(L::kPackage)]["granted"], Json::array({"android.permission.WRITE_SECURE_SETTINGS"}));
  EXPECT_EQ(fleet_->model(account)["home"], "com.google.android.tvlauncher/.MainActivity");
  EXPECT_EQ(fleet_->model(newer)["packages"][s(L::kPackage)]["versionCode"], 130);
  for (const auto& t : {clean, account, provisioned, full, newer}) EXPECT_TRUE(fleet_->unexpected(t).empty()) << t;
  // The activation code never shows in what the front end receives.
  EXPECT_EQ(a.value.dump().find("K7P2QX"), std::string::npos);

  // Per TV: each step's progress events come before its step event, steps in order.
  std::map<std::string, std::vector<std::string>> per_tv;
  for (const auto& [name, p] : app_.events.events()) {
    std::string serial = p["serial"];
    if (name == "provision://progress")
      per_tv[serial].push_back("p:" + p["step"].get<std::string>());
    else
      per_tv[serial].push_back("s:" + p["step"]["id"].get<std::string>());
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
  EXPECT_EQ(summary(r.value), "precheck:ok device_owner:ok launch:ok verify:ok");
  EXPECT_TRUE(r.value["ok"].get<bool>());
  EXPECT_EQ(fleet_->model(account)["device_owner"], s(L::kAdminComponent));
  log = fleet_->log(account);
  EXPECT_EQ(log.back(), "shell:" + s(L::kResolveHome));
  EXPECT_NE(std::find(log.begin(), log.end(), "shell:" + s(L::kLaunch)), log.end());  // without extras
  Json launches = fleet_->model(account)["launches"];
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0]["extras"].size(), 2u);  // the batch's launch
  EXPECT_TRUE(launches[1]["extras"].empty()) << launches;
  EXPECT_EQ(launches[1]["component"], s(L::kHomeComponent));

  EXPECT_EQ(app_.call("device_open_settings", {{"serial", clean}}).value.dump(),
            R"({"serial":")" + clean + R"(","status":"ok"})");
  fleet_->set(clean, "settings_app", false);
  EXPECT_EQ(app_.call("device_open_settings", {{"serial", clean}}).value.dump(),
            R"({"serial":")" + clean + R"(","status":"fail","code":"settings_unavailable"})");
  for (const auto& t : {clean, account}) EXPECT_TRUE(fleet_->unexpected(t).empty()) << t;
}

TEST_F(ProvisionSimTv, TvThatGoesOfflineMidRun) {
  auto t = tv(Json::object(), {{"drop", Json::array({s(L::kGrantSecureSettings)})}});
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
  EXPECT_TRUE(fleet_->unexpected(t).empty());
}

TEST_F(ProvisionSimTv, DeviceOwnerCommandThatNeverAnswers) {
  auto t = tv(Json::object(), {{"hang", Json::array({s(L::kSetDeviceOwner)})}});
  start();
  Answer a = app_.call("device_owner_retry", {{"serial", t}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(summary(a.value), "precheck:ok device_owner:fail:timeout");
  const auto& owner = a.value["steps"][1];
  EXPECT_EQ(owner["command"], "dpm set-device-owner");
  EXPECT_EQ(owner["timeout_secs"], 30);
  EXPECT_FALSE(a.value["ok"].get<bool>());
  EXPECT_TRUE(fleet_->unexpected(t).empty());
}

TEST_F(ProvisionSimTv, HeadlessBatchOfEightAtConcurrencyFour) {
  std::vector<std::string> serials;
  for (int i = 0; i < 8; ++i) serials.push_back(tv(Json::object()));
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
  for (const auto& sr : serials) EXPECT_TRUE(fleet_->unexpected(sr).empty()) << sr;
}

TEST_F(ProvisionSimTv, LauncherSwitchKeepsAndRestoresTheHome) {
  const std::string own_home = "com.google.android.tvlauncher/.MainActivity";
  auto props = [](const std::string& serialno) {
    return Json{{"ro.serialno", serialno},
                {"ro.product.model", "Sim_TV_55"},
                {"ro.product.manufacturer", "Simvision"},
                {"ro.build.version.release", "11"},
                {"ro.build.version.sdk", "30"}};
  };
  auto a = tv({{"props", props("HWA")}});  // the launcher comes with the install below
  auto b = tv(with_launcher(120, {{"props", props("HWB")}}));
  auto c = tv(with_launcher(120, {{"props", props("HWC")}}));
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
  for (auto key : {"HWA", "HWB", "HWC"})
    EXPECT_NE(text.find(std::string("\"") + key + "\""), std::string::npos) << text;
  for (const auto& t : {a, b, c}) EXPECT_TRUE(fleet_->unexpected(t).empty()) << t;
}

TEST_F(ProvisionSimTv, LauncherOnWhereTheHomeIsSetOtherwise) {
  const std::string own_home = "com.google.android.tvlauncher/.MainActivity";
  struct Case {
    const char* what;
    Json model;
    std::string want;  // status[:code]
    std::string home;  // the TV's home afterwards
  } cases[] = {
      {"set-home refused, the home role taken",
       {{"set_home", "refuse"}},
       "ok",
       "dev.morvane.iptv/dev.morvane.iptv.app.MainActivity"},
      {"set-home and the role refused",
       {{"set_home", "refuse"}, {"role_home", "refuse"}},
       "warn:home_not_set",
       own_home},
      {"no home chosen yet: the chooser", {{"home", nullptr}}, "ok", s(L::kHomeComponent)},
  };
  std::vector<std::string> serials;
  int n = 0;
  for (const auto& c : cases) {
    Json model = with_launcher(120, c.model);
    model["props"] = {{"ro.serialno", "HWS" + std::to_string(n++)}};
    serials.push_back(tv(model));
  }
  start();
  for (std::size_t i = 0; i < serials.size(); ++i) {
    const auto& c = cases[i];
    Answer a = app_.call("launcher_set", {{"serial", serials[i]}, {"on", true}});
    ASSERT_TRUE(a.ok) << c.what << a.value;
    std::string got = a.value["status"].get<std::string>();
    if (a.value.contains("code")) got += ":" + a.value["code"].get<std::string>();
    EXPECT_EQ(got, c.want) << c.what << a.value;
    EXPECT_EQ(fleet_->model(serials[i])["home"], c.home) << c.what;
    EXPECT_TRUE(fleet_->unexpected(serials[i]).empty()) << c.what;
  }
  auto log = fleet_->log(serials[0]);
  EXPECT_NE(std::find(log.begin(), log.end(), "shell:" + s(L::kAddHomeRolePrefix) + s(L::kPackage)), log.end());
  // With the chooser on screen, the home to restore later is the TV's other one.
  log = fleet_->log(serials[2]);
  EXPECT_NE(std::find(log.begin(), log.end(), "shell:" + s(L::kQueryHome)), log.end());
  std::ifstream in(app_.folders.root() / "data" / "launcher-records.json");
  std::string records((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(records.find(R"("HWS2": {)"), std::string::npos) << records;
  EXPECT_NE(records.find(own_home), std::string::npos) << records;
}

TEST_F(ProvisionSimTv, UninstallGivesUpTheOwnerFirst) {
  // A debug build gives up the owner on the broadcast; a release build keeps
  // it and its admin cannot be removed, so the launcher stays.
  auto debug = tv(with_launcher(120, {{"device_owner", s(L::kAdminComponent)}}));
  auto release = tv(with_launcher(
      120, {{"device_owner", s(L::kAdminComponent)}, {"clear_owner_broadcast", false}, {"remove_admin", "refuse"}}));
  auto absent = tv(Json::object());
  start();
  auto call = [&](const std::string& command, Json args) {
    Answer a = app_.call(command, args);
    EXPECT_TRUE(a.ok) << a.value;
    return a.value["status"].get<std::string>() +
           (a.value.contains("code") ? ":" + a.value["code"].get<std::string>() : "");
  };
  const std::string own_home = "com.google.android.tvlauncher/.MainActivity";
  EXPECT_EQ(call("launcher_set", {{"serial", debug}, {"on", true}}), "ok");
  EXPECT_EQ(call("launcher_set", {{"serial", debug}, {"on", false}}), "fail:device_owner_pins_home");
  EXPECT_EQ(fleet_->model(debug)["home"], s(L::kHomeComponent));
  EXPECT_EQ(call("app_uninstall", {{"serial", debug}}), "ok");
  Json m = fleet_->model(debug);
  EXPECT_TRUE(m["device_owner"].is_null());
  EXPECT_FALSE(m["packages"].contains(s(L::kPackage)));
  EXPECT_EQ(m["home"], own_home);  // the recorded home restored after the uninstall
  auto log = fleet_->log(debug);
  EXPECT_EQ(std::find(log.begin(), log.end(), "shell:" + s(L::kRemoveAdmin)), log.end());

  EXPECT_EQ(call("app_uninstall", {{"serial", release}}), "fail:device_owner_locked");
  m = fleet_->model(release);
  EXPECT_EQ(m["device_owner"], s(L::kAdminComponent));
  EXPECT_TRUE(m["packages"].contains(s(L::kPackage)));
  log = fleet_->log(release);
  EXPECT_NE(std::find(log.begin(), log.end(), "shell:" + s(L::kClearOwnerBroadcast)), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "shell:" + s(L::kRemoveAdmin)), log.end());

  EXPECT_EQ(call("app_uninstall", {{"serial", absent}}), "fail:not_installed");
  for (const auto& t : {debug, release, absent}) EXPECT_TRUE(fleet_->unexpected(t).empty()) << t;
}

}  // namespace
}  // namespace tarsel
