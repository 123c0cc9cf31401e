#include <gtest/gtest.h>

#include "device/adb/adb_exe.h"
#include "simtv/sim_fleet.h"
#include "support/scripted_adb_backend.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using testing::ScriptedAdbBackend;

TEST(DeviceListCommand, BeforeEnsureAdbRunsNothing) {
  testing::TestApp app;
  auto a = app.call("device_list");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error_text(), "adb not ready");
  app.state.poison_for_test();
  EXPECT_EQ(app.call("device_list").error_text(), "state poisoned");
}

TEST(DeviceListCommand, RepliesWithEntriesOrTheErrorText) {
  testing::TestApp app;
  auto tv = std::make_shared<ScriptedAdbBackend>();
  app.state.store_adb(tv);
  tv->on_devices({std::vector<DeviceEntry>{},
                  std::vector<DeviceEntry>{{"10.0.0.5:5555", "Sim TV", DeviceTransport::tcp, DeviceState::device},
                                           {"USB1", {}, DeviceTransport::usb, DeviceState::unauthorized}},
                  AdbError::timeout("adb", 30), testing::Panic{"boom"}});
  auto a = app.call("device_list");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value.dump(), "[]");
  a = app.call("device_list");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value.dump(), R"([{"serial":"10.0.0.5:5555","transport":"tcp","state":"device","model":"Sim TV"},)"
                            R"({"serial":"USB1","transport":"usb","state":"unauthorized"}])");
  EXPECT_EQ(app.call("device_list").error_text(), "timeout: adb (30 s)");
  auto panic = app.call("device_list").error_text();
  EXPECT_TRUE(panic.starts_with("task ")) << panic;
  EXPECT_TRUE(panic.ends_with(" panicked with message \"boom\"")) << panic;
}

TEST(DeviceListCommand, MissingAdbAnswersItsDisplayText) {
  testing::TestApp app;
  app.state.store_adb(make_adb_exe(app.dir.path() / "no-adb"));
  EXPECT_EQ(app.call("device_list").error_text(), "adb is not available: No such file or directory");
}

TEST(ScriptedBackend, ScriptsSequencesUnexpectedAndSharedLogic) {
  ScriptedAdbBackend tv;
  tv.on_props("", {"", "Sim TV", "Acme", "11", 30});
  tv.on_shell_sequence("pm list users", {"one\n", AdbError::offline(), "last\n"});
  tv.on_shell_prefix("input", std::string("typed"));
  tv.on_shell_for("B", "dpm list-owners", "no owners\n");
  EXPECT_EQ(tv.adb_device_props("A"), (DeviceProps{"A", "Sim TV", "Acme", "11", 30}));
  EXPECT_EQ(tv.adb_shell_auto("A", "pm list users"), "one\n");
  EXPECT_THROW(tv.adb_shell_auto("A", "pm list users"), AdbFailure);
  EXPECT_EQ(tv.adb_shell_auto("A", "pm list users"), "last\n");
  EXPECT_EQ(tv.adb_shell_auto("A", "pm list users"), "last\n");
  EXPECT_EQ(tv.adb_shell_auto("A", "input keyevent 3"), "typed");
  EXPECT_EQ(tv.adb_shell_auto("B", "dpm list-owners"), "no owners\n");
  EXPECT_EQ(tv.adb_shell_auto("A", "dpm list-owners"), "/system/bin/sh: dpm: not found\n");
  EXPECT_THROW(tv.adb_getprop("A", "Bad"), AdbFailure);
  ASSERT_EQ(tv.unexpected().size(), 1u);
  EXPECT_EQ(tv.unexpected()[0].detail, "dpm list-owners");
  EXPECT_EQ(tv.shell_commands("B"), (std::vector<std::string>{"dpm list-owners"}));
  EXPECT_EQ(tv.calls_of("shell").size(), 12u);
  EXPECT_EQ(tv.calls_of("shell")[0].timeout, std::chrono::seconds(30));
}

}  // namespace
}  // namespace tarsel
