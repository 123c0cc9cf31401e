// The console's acting commands: device_control, remote_key, remote_text,
// device_screenshot.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "provisioning/console/device_control_action.h"
#include "provisioning/console/remote_input.h"
#include "provisioning/tv_scripts.h"

namespace tarsel {
namespace {

using testing::Scripted;

struct ConsoleActions : ::testing::Test {
  TestApp app;
  std::shared_ptr<ScriptedAdbBackend> tv = std::make_shared<ScriptedAdbBackend>();
  void SetUp() override { app.state.store_adb(tv); }
  std::string call(const std::string& cmd, const Json& args) {
    Answer a = app.call(cmd, args);
    return a.ok ? a.value.dump() : "error: " + a.error_text();
  }
};

TEST_F(ConsoleActions, ControlJudgesEachActionsOutput) {
  const std::string long_text = "  " + std::string(350, 'x') + "\n";
  struct Case {
    std::string action;
    std::string command;  // empty: the reboot operation
    Scripted<std::string> reply;
    std::string want;
  };
  const std::string start = s(kOpenLauncherApp), stop = s(L::kForceStop), trim = s(kTrimCaches);
  const Case cases[] = {
      {"reboot", "", s(""), R"({"serial":"TV","status":"ok"})"},
      {"open_app", start, testing::kLaunchOk, R"({"serial":"TV","status":"ok"})"},
      {"open_app", start, s("Starting: Intent\nError: Activity class {x} does not exist.\n"),
       R"({"serial":"TV","status":"fail","code":"launch_failed","detail":"Starting: Intent\nError: Activity class {x} does not exist."})"},
      {"open_app", start, s("java.lang.SecurityExceptionally odd\n"),
       R"({"serial":"TV","status":"fail","code":"launch_failed","detail":"java.lang.SecurityExceptionally odd"})"},
      {"open_app", start, s("warning: error while starting\n"), R"({"serial":"TV","status":"ok"})"},
      {"force_stop", stop, s(" \n"), R"({"serial":"TV","status":"ok"})"},
      {"force_stop", stop, s("Killed\n"), R"({"serial":"TV","status":"warn","code":"unknown","detail":"Killed"})"},
      {"clear_cache", trim, s(""), R"({"serial":"TV","status":"ok"})"},
      {"clear_cache", trim, long_text,
       R"({"serial":"TV","status":"warn","code":"unknown","detail":")" + std::string(300, 'x') + R"("})"},
      {"clear_cache", trim, AdbError::timeout("pm trim-caches", 60),
       R"j({"serial":"TV","status":"fail","code":"timeout","detail":"timeout: pm trim-caches (60 s)"})j"},
      {"force_stop", stop, AdbError::unauthorized(),
       R"({"serial":"TV","status":"fail","code":"unauthorized","detail":"device unauthorized: accept the debugging prompt on the TV"})"},
  };
  for (const auto& c : cases) {
    tv = std::make_shared<ScriptedAdbBackend>();
    app.state.store_adb(tv);
    if (c.command.empty())
      tv->on_reboot("", std::nullopt);
    else
      tv->on_shell_sequence(c.command, {c.reply});
    EXPECT_EQ(call("device_control", {{"serial", "TV"}, {"action", c.action}}), c.want) << c.action;
    EXPECT_EQ(tv->calls().size(), 1u) << c.action;
    EXPECT_TRUE(tv->unexpected().empty()) << c.action;
  }
  tv->on_reboot("", AdbError::offline());
  EXPECT_EQ(call("device_control", {{"serial", "TV"}, {"action", {{"reboot", nullptr}}}}),
            R"({"serial":"TV","status":"fail","code":"offline","detail":"device offline"})");
}

TEST_F(ConsoleActions, NamedChoicesAreExact) {
  const std::string actions = "one of `reboot`, `open_app`, `force_stop`, `clear_cache`";
  const std::string pre = "error: invalid args `action` for command `device_control`: ";
  EXPECT_EQ(call("device_control", {{"serial", "TV"}, {"action", "Reboot"}}),
            pre + "unknown variant `Reboot`, expected " + actions);
  EXPECT_EQ(call("device_control", {{"serial", "TV"}, {"action", " reboot"}}),
            pre + "unknown variant ` reboot`, expected " + actions);
  for (const Json& bad : {Json{{"open_app", true}}, Json::object(), Json{{"reboot", nullptr}, {"open_app", nullptr}},
                          Json(3), Json(nullptr)})
    EXPECT_TRUE(call("device_control", {{"serial", "TV"}, {"action", bad}}).starts_with(pre)) << bad;

  EXPECT_EQ(call("remote_key", {{"serial", "TV"}, {"key", "UP"}}),
            "error: invalid args `key` for command `remote_key`: unknown variant `UP`, expected one of `up`, `down`, "
            "`left`, `right`, `ok`, `back`, `home`, `menu`, `volume_up`, `volume_down`, `mute`, `power`, "
            "`channel_up`, `channel_down`");
  for (const Json& bad :
       {Json("Up"), Json(" up"), Json{{"home", 1}}, Json::object(), Json{{"home", nullptr}, {"back", nullptr}}})
    EXPECT_TRUE(call("remote_key", {{"serial", "TV"}, {"key", bad}}).starts_with("error: invalid args `key`")) << bad;
  EXPECT_EQ(call("remote_text", {{"serial", 5}, {"text", "x"}}).substr(0, 44),
            "error: invalid args `serial` for command `re");
  EXPECT_TRUE(tv->calls().empty());
}

TEST_F(ConsoleActions, EveryKeySendsItsKeyCode) {
  tv->on_shell_prefix("input keyevent ", s("Error: unknown key\n"));  // printed text is not examined
  std::vector<std::string> sent;
  for (const auto& key : kRemoteKeys) {
    EXPECT_EQ(call("remote_key", {{"serial", "TV"}, {"key", key.name}}), R"({"serial":"TV","status":"ok"})");
    sent.push_back("input keyevent " + std::string(key.keycode));
  }
  EXPECT_EQ(tv->shell_commands(), sent);
  EXPECT_EQ(sent[4], "input keyevent KEYCODE_DPAD_CENTER");   // ok
  EXPECT_EQ(sent[10], "input keyevent KEYCODE_VOLUME_MUTE");  // mute
  tv->clear_calls();
  EXPECT_EQ(call("remote_key", {{"serial", "TV"}, {"key", {{"home", nullptr}}}}), R"({"serial":"TV","status":"ok"})");
  EXPECT_EQ(tv->shell_commands(), std::vector<std::string>{"input keyevent KEYCODE_HOME"});

  tv->on_shell("input keyevent KEYCODE_POWER", AdbError::timeout(shell_label_for("input keyevent KEYCODE_POWER"), 30));
  EXPECT_EQ(call("remote_key", {{"serial", "TV"}, {"key", "power"}}),
            R"({"serial":"TV","status":"fail","code":"timeout","detail":"timeout: )" +
                shell_label_for("input keyevent KEYCODE_POWER") + R"j( (30 s)"})j");
}

TEST(InputTextArgument, Table) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Room 101", "'Room%s101'"},
      {"   ", "'%s%s%s'"},
      {"50%sale", "'50%sale'"},
      {"a;b&c|d$e(f)*?!#<>~{}[]", "'a;b&c|d$e(f)*?!#<>~{}[]'"},
      {std::string(200, 'z'), "'" + std::string(200, 'z') + "'"},
      {std::string(201, 'z'), std::nullopt},
      {"", std::nullopt},
      {"a\tb", std::nullopt},
      {"a\nb", std::nullopt},
      {"caf\xc3\xa9", std::nullopt},
      {"\xf0\x9f\x93\xba", std::nullopt},
      {"say \"hi\"", std::nullopt},
      {"it's", std::nullopt},
      {"a\\b", std::nullopt},
      {"`id`", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"del\x7f", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(input_text_argument(in), want) << in;
}

TEST_F(ConsoleActions, TextIsCheckedThenTypedOnce) {
  tv->on_shell_prefix("input text ", s("Exception in input\n"));
  EXPECT_EQ(call("remote_text", {{"serial", "TV"}, {"text", "Room 101"}}), R"({"serial":"TV","status":"ok"})");
  EXPECT_EQ(call("remote_text", {{"serial", "TV"}, {"text", "it's"}}),
            R"({"serial":"TV","status":"fail","code":"invalid_text"})");
  EXPECT_EQ(tv->shell_commands(), std::vector<std::string>{"input text 'Room%s101'"});
  tv->on_shell("input text 'x'", AdbError::offline());
  EXPECT_EQ(call("remote_text", {{"serial", "TV"}, {"text", "x"}}),
            R"({"serial":"TV","status":"fail","code":"offline","detail":"device offline"})");
}

// The TV runs the line with sh -c: every text the rule lets through must
// arrive as exactly one literal argument of the input tool.
TEST(InputTextArgument, ReachesTheShellAsOneLiteralArgument) {
  testing::TempDir dir;
  const fs::path canary = dir.path() / "canary";
  for (const std::string text : {"a;touch " + canary.string(), "$(touch " + canary.string() + ")",
                                 "x|touch " + canary.string(), "> " + canary.string(), s("* ? ~ {a,b} [x] !# %s &")}) {
    auto arg = input_text_argument(text);
    ASSERT_TRUE(arg) << text;
    const fs::path out_file = dir.path() / "argv";
    std::string script = "cd '" + dir.path().string() +
                         "' && input() { for a; do printf '<%s>' \"$a\"; done; } > argv; input text " + *arg;
    std::string expect_inner = arg->substr(1, arg->size() - 2);
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(out_file);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out, "<text><" + expect_inner + ">") << text;
    EXPECT_FALSE(fs::exists(canary)) << text;
  }
}

TEST_F(ConsoleActions, ScreenshotIsThePngInBase64) {
  const Bytes sig = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  auto with = [&](std::initializer_list<std::uint8_t> more) {
    Bytes b = sig;
    b.insert(b.end(), more);
    return b;
  };
  const std::pair<Scripted<Bytes>, std::string> cases[] = {
      {sig, R"("iVBORw0KGgo=")"},
      {with({0x00}), R"("iVBORw0KGgoA")"},
      {with({0xFF, 0x0D}), R"("iVBORw0KGgr/DQ==")"},
      {Bytes{'E', 'r', 'r', 'o', 'r', ':', ' ', 'n', 'o', ' ', 'd', 'i', 's', 'p', 'l', 'a', 'y'},
       "error: io: screencap failed"},
      {Bytes(sig.begin(), sig.begin() + 7), "error: io: screencap failed"},
      {AdbError::io("no output"), "error: io: no output"},
      {AdbError::timeout("screencap", 30), "error: timeout: screencap (30 s)"},
      {AdbError::not_found("TV"), "error: device TV not found"},
  };
  for (const auto& [reply, want] : cases) {
    tv->on_screencap("", reply);
    EXPECT_EQ(call("device_screenshot", {{"serial", "TV"}}), want);
  }
}

TEST(ConsoleActionsWithoutBackend, AnswerAdbNotReady) {
  TestApp app;
  for (auto [cmd, args] : std::vector<std::pair<std::string, Json>>{
           {"device_control", {{"serial", "TV"}, {"action", "reboot"}}},
           {"remote_key", {{"serial", "TV"}, {"key", "ok"}}},
           {"remote_text", {{"serial", "TV"}, {"text", "it's refused anyway"}}},
           {"device_screenshot", {{"serial", "TV"}}},
       })
    EXPECT_EQ(app.call(cmd, args).error_text(), "adb not ready") << cmd;
}

}  // namespace
}  // namespace tarsel
