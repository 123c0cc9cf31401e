// The device console's commands end to end: the dispatcher, Debian's adb 29
// and simulated TVs on private loopback addresses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../test_names.h"
#include "device/adb/adb_exe.h"
#include "provisioning/console/screenshot.h"
#include "simtv/sim_fleet.h"

namespace tarsel {
namespace {

using testing::AdbServerEnv;
using testing::SimFleet;

class ConsoleSimTv : public ::testing::Test {
 protected:
  void start(Json model) {
    host_ = testing::unique_loopback_host();
    serial_ = host_ + ":5555";
    fleet_ = std::make_unique<SimFleet>(Json{{"tvs", Json::array({{{"address", serial_}, {"model", model}}})}});
    env_.adb({"connect", serial_});
    app_.state.store_adb(make_adb_exe(testing::system_adb()));
  }
  Answer call(const std::string& cmd, Json args = Json::object()) {
    args["serial"] = serial_;
    return app_.call(cmd, args);
  }

  AdbServerEnv env_;
  testing::TestApp app_;
  std::string host_, serial_;
  std::unique_ptr<SimFleet> fleet_;
};

TEST_F(ConsoleSimTv, ReadsKeysTextControlAndScreenshot) {
  start({
      {"settings", {{"global", {{"device_name", "Lobby TV"}}}}},
      {"shell",
       {{"cat /sys/class/net/wlan0/address", "02:00:00:00:00:00\n"},
        {"cat /sys/class/net/eth0/address", "3C:5A:B4:0A:0B:0C\n"},
        {"pm trim-caches 999G", ""}}},
  });

  Answer a = call("device_details");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.dump(),
            R"({"name":"Lobby TV","manufacturer":"Simvision","model":"Sim_TV_55","androidVersion":"11","sdk":30,)"
            R"("storageFreeBytes":4096000000,"storageTotalBytes":8192000000,"ip":")" +
                host_ + R"(","mac":"3c:5a:b4:0a:0b:0c"})");

  a = call("device_overview");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.dump(),
            R"({"serial":")" + serial_ +
                R"(","name":"Lobby TV","model":"Sim_TV_55","androidVersion":"11","sdk":30,"ip":")" + host_ +
                R"(","installed":null,"launcher":{"current":"com.google.android.tvlauncher/.MainActivity",)"
                R"("isOurs":false,"recorded":null,"deviceOwner":false}})");

  for (const char* key : {"up", "ok", "mute"})
    EXPECT_EQ(call("remote_key", {{"key", key}}).value["status"], "ok") << key;
  EXPECT_EQ(call("remote_text", {{"text", "Room 101; $(id) & `x`"}}).value["code"], "invalid_text");
  EXPECT_EQ(call("remote_text", {{"text", "Room 101; $(id) & x|y"}}).value["status"], "ok");
  Json model = fleet_->model(serial_);
  EXPECT_EQ(model["keys"], Json::array({"KEYCODE_DPAD_UP", "KEYCODE_DPAD_CENTER", "KEYCODE_VOLUME_MUTE"}));
  EXPECT_EQ(model["texts"], Json::array({"Room%s101;%s$(id)%s&%sx|y"}));
  auto log = fleet_->log(serial_);
  EXPECT_NE(std::find(log.begin(), log.end(), "shell:input text 'Room%s101;%s$(id)%s&%sx|y'"), log.end());

  // The image arrives byte for byte (CR, LF, NUL and high bytes included).
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0x00, '\r', '\n', '\n', 0xFF, 0x0D, 0x00};
  fleet_->set(serial_, "screenshot_b64", base64_encode(png));
  a = call("device_screenshot");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, base64_encode(png));

  // Without the launcher app the start reports an error.
  a = call("device_control", {{"action", "open_app"}});
  EXPECT_EQ(a.value["code"], "launch_failed") << a.value;
  EXPECT_NE(a.value["detail"].get<std::string>().find("does not exist"), std::string::npos) << a.value;
  for (const char* action : {"force_stop", "clear_cache"})
    EXPECT_EQ(call("device_control", {{"action", action}}).value.dump(),
              R"({"serial":")" + serial_ + R"(","status":"ok"})")
        << action;
  EXPECT_EQ(call("device_control", {{"action", "reboot"}}).value.dump(),
            R"({"serial":")" + serial_ + R"(","status":"ok"})");
  log = fleet_->log(serial_);
  EXPECT_EQ(log.back(), "reboot:");
  EXPECT_TRUE(fleet_->unexpected(serial_).empty()) << Json(fleet_->unexpected(serial_));
}

TEST_F(ConsoleSimTv, ReportLandsInTheDownloadsFolderOfTheHeadlessRunner) {
  // The product's folders: Downloads from XDG user-dirs, created when missing.
  testing::TempDir home;
  fs::create_directories(home.path() / ".config");
  std::ofstream(home.path() / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n";
  ::setenv("HOME", home.path().c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  std::string out =
      testing::run_capture(TARSEL_INVOKE, {"report_save", R"({"fileName":"Survey 1.csv","contents":"a,b\r\n"})"});
  EXPECT_NE(out.find((home.path() / "Unduhan" / "Survey1.csv").string()), std::string::npos) << out;
  std::ifstream in(home.path() / "Unduhan" / "Survey1.csv", std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "a,b\r\n");
}

}  // namespace
}  // namespace tarsel
