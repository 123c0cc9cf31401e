// The runner and AdbExe against the fake adb: deadlines, the 5 s pipe rule,
// decoding, classification and the argument vectors of every operation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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
using testing::FakeAdb;
using testing::secs_since;

std::vector<std::string> argv_of(const Json& call) { return call["argv"].get<std::vector<std::string>>(); }

// Seconds from when the fake logged `call` (its start-up done) until now.
// Bounds on what the runner does after the fake started are taken from
// there: on a busy machine the Python start-up alone can take seconds.
double secs_since_logged(const Json& call) {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count() - call["t"].get<double>();
}

// Deadlines for a fake that is to be killed at one. A fake killed before it
// logged its call shows nothing of the child, and on a busy machine its
// start-up alone can outlast 1.5 s, so such a run is repeated with the next
// one. Each is half a second past whole seconds: the error shows them cut.
constexpr std::chrono::milliseconds kKillDeadlines[] = {1500ms, 3500ms, 7500ms, 15500ms};

std::string whole_secs(std::chrono::milliseconds d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()) + " s";
}

// The call the fake logged with `argv`, waited for up to a minute; null when
// none came.
Json wait_for_call(const FakeAdb& fake, const std::vector<std::string>& argv) {
  const auto until = Clock::now() + 60s;
  while (Clock::now() < until) {
    try {
      for (const auto& call : fake.calls())
        if (argv_of(call) == argv) return call;
    } catch (const std::exception&) {
      // A line read while it was being written; the next look sees it whole.
    }
    std::this_thread::sleep_for(20ms);
  }
  return nullptr;
}

TEST(AdbRunner, ChildThatPrintsNothing) {
  FakeAdb fake;
  auto out = run_adb_with_timeout(fake.path(), {"x"}, 10s, "adb");
  EXPECT_EQ(out.stdout_bytes, "");
  EXPECT_EQ(out.stderr_bytes, "");
  EXPECT_TRUE(out.exited_zero());
  EXPECT_EQ(run_adb_text(fake.path(), {"x"}, 10s, "adb"), "");
}

TEST(AdbRunner, DeadlineKillsAndReapsTheChild) {
  FakeAdb fake;
  fake.scenario({{"default", {{"exec_sleep", 100}}}});
  std::vector<Json> calls;
  for (const auto deadline : kKillDeadlines) {
    std::filesystem::remove(fake.dir() / "calls.jsonl");
    auto t0 = Clock::now();
    auto err = failure_of([&] { run_adb_with_timeout(fake.path(), {"shell", "x"}, deadline, "dpm list-owners"); });
    double took = secs_since(t0);
    const double due = std::chrono::duration<double>(deadline).count();
    ASSERT_TRUE(err);
    EXPECT_EQ(adb_error_display(*err), "timeout: dpm list-owners (" + whole_secs(deadline) + ")");
    EXPECT_GE(took, due);
    EXPECT_LT(took, due + 0.4);  // killed at the deadline, not after a grace period
    calls = fake.calls();
    if (!calls.empty()) break;
  }
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(calls[0]["pid"].get<int>())));  // no zombie
}

bool process_gone(int pid) {
  // A zombie still has its /proc entry; a reaped or never-child process is gone.
  return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Neither ended (a zombie) nor gone.
bool process_running(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto end_of_name = stat.rfind(')');
  return end_of_name != std::string::npos && end_of_name + 2 < stat.size() && stat[end_of_name + 2] != 'Z';
}

// An adb that prints without end is stopped at the stream's limit (64 MiB
// stdout, 1 MiB stderr) with a clear error, long before its deadline, and
// nothing of it is left running.
TEST(AdbRunner, RunawayOutputIsStoppedAtItsLimit) {
  FakeAdb fake;
  const std::pair<std::string, std::string> cases[] = {
      {"stdout", "io: adb printed more than 64 MiB on standard output; the run was stopped"},
      {"stderr", "io: adb printed more than 1 MiB on standard error; the run was stopped"},
  };
  for (const auto& [stream, text] : cases) {
    std::filesystem::remove(fake.dir() / "calls.jsonl");
    fake.scenario({{"default", {{"flood", stream}}}});
    auto t0 = Clock::now();
    auto err = failure_of([&] { run_adb_with_timeout(fake.path(), {"shell", "logcat"}, 30s, "adb"); });
    ASSERT_TRUE(err) << stream;
    EXPECT_EQ(adb_error_display(*err), text);
    EXPECT_LT(secs_since(t0), 15.0);
    auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(process_gone(calls[0]["pid"].get<int>())) << stream;
  }
}

// Platform tools replaced by a wrapper script: the script is the child and
// the real adb its child. At the deadline and past an output limit the
// whole group goes, so no adb client is left hanging.
TEST(AdbRunner, AWrapperScriptLeavesNoChildBehind) {
  FakeAdb fake;
  testing::TempDir dir;
  const auto wrapper = dir.path() / "adb";
  std::ofstream(wrapper) << "#!/bin/sh\n" << fake.path().string() << " \"$@\"\necho done\n";
  ::chmod(wrapper.c_str(), 0755);
  // The deadline case goes through kKillDeadlines until the fake got going.
  // The flood gets a long deadline: printing 64 MiB under a sanitizer on a
  // busy machine can take longer than the first case's short one.
  using Ms = std::chrono::milliseconds;
  const struct {
    Json step;
    std::vector<Ms> deadlines;
    std::function<std::string(Ms)> text;
  } cases[] = {
      {{{"exec_sleep", 100}},
       {std::begin(kKillDeadlines), std::end(kKillDeadlines)},
       [](Ms d) { return "timeout: adb (" + whole_secs(d) + ")"; }},
      {{{"flood", "stdout"}},
       {60s},
       [](Ms) { return std::string("io: adb printed more than 64 MiB on standard output; the run was stopped"); }},
  };
  for (const auto& [step, deadlines, text] : cases) {
    fake.scenario({{"default", step}});
    std::vector<Json> calls;
    for (const auto deadline : deadlines) {
      std::filesystem::remove(fake.dir() / "calls.jsonl");
      auto err = failure_of([&] { run_adb_with_timeout(wrapper, {"devices"}, deadline, "adb"); });
      ASSERT_TRUE(err) << step.dump();
      EXPECT_EQ(adb_error_display(*err), text(deadline));
      calls = fake.calls();
      if (!calls.empty()) break;
    }
    ASSERT_EQ(calls.size(), 1u) << step.dump();
    const int adb_pid = calls[0]["pid"].get<int>();
    // The grandchild was killed at once; its parent (gone too) reaps it, or init does.
    auto until = Clock::now() + 2s;
    while (!process_gone(adb_pid) && Clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(process_gone(adb_pid)) << step.dump();
  }
}

TEST(AdbRunner, StreamHeldOpenByABackgroundProcessCountsAsEmptyAfterFiveSeconds) {
  FakeAdb fake;
  fake.scenario({{"default", {{"stdout", "lost"}, {"stderr", "lost too"}, {"hold_pipe", 12}}}});
  auto out = run_adb_with_timeout(fake.path(), {"x"}, 30s, "adb");
  auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 1u);
  double took = secs_since_logged(calls[0]);  // the fake ends just after it logged
  EXPECT_EQ(out.stdout_bytes, "");
  EXPECT_EQ(out.stderr_bytes, "");  // the grandchild holds both pipes: 5 s each
  EXPECT_GE(took, 9.9);
  EXPECT_LT(took, 11.5);  // not until the grandchild ends at 12 s
}

TEST(AdbRunner, ShortGraceWindowAppliesToEachStream) {
  FakeAdb fake;
  fake.scenario({{"default", {{"stdout", "x"}, {"hold_pipe", 5}}}});
  AdbRunOptions opts;
  opts.pipe_grace = 300ms;
  auto out = run_adb_with_timeout(fake.path(), {"x"}, 30s, "adb", opts);
  EXPECT_EQ(out.stdout_bytes, "");
  auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_LT(secs_since_logged(calls[0]), 2.0);  // the grandchild holds the pipes for 5 s
}

TEST(AdbRunner, InvalidUtf8BecomesReplacementCharacters) {
  FakeAdb fake;
  fake.scenario({{"default", {{"stdout_b64", "b2v/ay4="}, {"stderr_b64", "wA=="}}}});  // "ok\xFFk." + "\xC0"
  EXPECT_EQ(run_adb_text(fake.path(), {"x"}, 10s, "adb"), "ok\xEF\xBF\xBDk.\xEF\xBF\xBD");
}

TEST(AdbRunner, MissingOrNonExecutableBinaryIsNotAvailable) {
  testing::TempDir dir;
  auto plain = dir.path() / "adb";
  std::ofstream(plain) << "#!/bin/sh\necho hi\n";
  ::chmod(plain.c_str(), 0644);
  auto garbage = dir.path() / "adb-garbage";
  std::ofstream(garbage) << "\x7f"
                            "ELF not really";
  ::chmod(garbage.c_str(), 0755);
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir.path() / "missing", "adb is not available: No such file or directory"},
      {plain, "adb is not available: Permission denied"},
      {garbage, "adb is not available: Exec format error"},
  };
  for (const auto& [path, text] : cases) {
    auto err = failure_of([&path = path] { make_adb_exe(path)->adb_devices(); });
    ASSERT_TRUE(err) << path;
    EXPECT_EQ(adb_error_display(*err), text);
  }
}

// Seven quick runs start while a slow child is running and must each end
// while it still is, however long the fakes take to start. The slow child
// prints, then sleeps a minute unless it is killed once they are done.
TEST(AdbRunner, ConcurrentRunsDoNotHoldEachOthersPipes) {
  FakeAdb fake;
  fake.scenario(
      {{"by_args", {{"-s S shell slow", {{"stdout", "slow"}, {"sleep", 60}}}}}, {"default", {{"stdout", "fast"}}}});
  auto adb = make_adb_exe(fake.path());
  std::string slow_text;
  std::atomic<bool> slow_done{false};
  std::thread slow([&] {
    slow_text = adb->adb_shell("S", "slow", 120s);
    slow_done = true;
  });
  const Json slow_call = wait_for_call(fake, {"-s", "S", "shell", "slow"});
  EXPECT_FALSE(slow_call.is_null()) << "the slow child did not start";
  const int slow_pid = slow_call.is_null() ? -1 : slow_call["pid"].get<int>();
  std::vector<std::string> text(7);
  std::vector<char> slow_still_running(7);
  std::vector<std::thread> threads;
  for (int i = 0; i < 7; ++i)
    threads.emplace_back([&, i] {
      text[i] = adb->adb_shell("S", "fast", 30s);
      slow_still_running[i] = static_cast<char>(slow_pid > 0 && process_running(slow_pid));
    });
  for (auto& t : threads) t.join();
  // Its run reaps it, so while that run is on the id is still the slow child's.
  if (slow_pid > 0 && !slow_done) ::kill(slow_pid, SIGKILL);
  slow.join();
  EXPECT_EQ(slow_text, "slow");
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(text[i], "fast");
    EXPECT_TRUE(slow_still_running[i]) << "run " << i << " waited for the slow one";
  }
}

TEST(AdbRunner, StreamsJoinedAndAdbStatusLinesDropped) {
  FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  struct Case {
    Json step;
    std::string text;  // when it succeeds
    std::optional<AdbError> err;
  };
  const Case cases[] = {
      // "unauthorized" and "error:" in different streams.
      {{{"stdout", "state unauthorized\n"}, {"stderr", "error: something\n"}}, "", AdbError::unauthorized()},
      // A server (re)start in front of the real error still names the TV.
      {{{"stderr",
         "adb server version (41) doesn't match this client (39); killing...\n* daemon not running; starting now at "
         "tcp:5037\n* daemon started successfully\nerror: device 'SER' not found\n"},
        {"exit", 1}},
       "",
       AdbError::not_found("SER")},
      // The exit status is not looked at.
      {{{"stdout", "out "}, {"stderr", "err"}, {"exit", 3}}, "out err", std::nullopt},
  };
  for (const auto& c : cases) {
    fake.scenario({{"default", c.step}});
    std::string got;
    auto err = failure_of([&] { got = adb->adb_shell("SER", "echo", 10s); });
    EXPECT_EQ(err, c.err) << c.step.dump();
    if (!c.err) EXPECT_EQ(got, c.text);
  }
}

TEST(AdbExeFake, DeviceListFromStdoutOnly) {
  FakeAdb fake;
  fake.scenario({{"default",
                  {{"stdout", "List of devices attached\n127.0.0.2:5555 device model:M\n\n"},
                   {"stderr", "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"}}}});
  auto list = make_adb_exe(fake.path())->adb_devices();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].serial, "127.0.0.2:5555");
  EXPECT_EQ(argv_of(fake.calls()[0]), (std::vector<std::string>{"devices", "-l"}));
}

// adb 29's own words when its server cannot start: the device list and a
// shell command say adb is not available instead of "no TVs" or an answer.
TEST(AdbExeFake, AServerThatDidNotStartIsNotAnEmptyList) {
  FakeAdb fake;
  fake.scenario({{"default",
                  {{"stderr",
                    "* daemon not running; starting now at tcp:5037\nADB server didn't ACK\nFull server startup log: "
                    "/tmp/adb.0.log\nServer had pid: 24258\n--- adb starting (pid 24258) ---\n\n* failed to start "
                    "daemon\nadb: failed to check server version: cannot connect to daemon\n"},
                   {"exit", 1}}}});
  auto adb = make_adb_exe(fake.path());
  const AdbError down = AdbError::not_available("the adb server did not start (cannot connect to daemon)");
  EXPECT_EQ(failure_of([&] { adb->adb_devices(); }), down);
  EXPECT_EQ(failure_of([&] { adb->adb_getprop("S", "ro.serialno"); }), down);
  EXPECT_EQ(failure_of([&] { adb->adb_screencap("S"); }), down);
}

TEST(AdbExeFake, EmptySerialIsRefusedBeforeAnyRun) {
  FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  // A NUL would reach adb cut there, so "S1\0-other" would act on S1.
  for (const std::string& serial :
       {std::string(), std::string("S1\0-other", 9), std::string("S1\n"), std::string("\tS1"), std::string("S1\x7f")}) {
    const std::function<void()> ops[] = {
        [&] { adb->adb_shell(serial, "true", 5s); },
        [&] { adb->adb_shell_auto(serial, "true"); },
        [&] { adb->adb_uninstall(serial, "p"); },
        [&] { adb->adb_screencap(serial); },
        [&] { adb->adb_reboot(serial); },
        [&] { adb->adb_install(serial, "/tmp/x.apk", true); },
        [&] { adb->adb_getprop(serial, "ro.serialno"); },
        [&] { adb->adb_device_props(serial); },
    };
    for (const auto& op : ops) EXPECT_EQ(failure_of(op), AdbError::not_found(serial)) << serial;
  }
  EXPECT_TRUE(fake.calls().empty());
}

// The refusal reaches the front end with its whole text, the NUL included.
TEST(AdbExeFake, ASerialWithANulIsRefusedInItsWholeText) {
  FakeAdb fake;
  testing::TestApp app;
  app.state.store_adb(make_adb_exe(fake.path()));
  const std::string serial("S1\0-other", 9);
  for (const char* command : {"device_props", "device_precheck"})
    EXPECT_EQ(app.call(command, {{"serial", serial}}).error_text(), "device " + serial + " not found") << command;
  Answer outcome = app.call("device_open_settings", {{"serial", serial}});
  EXPECT_EQ(outcome.value["status"], "fail");
  EXPECT_EQ(outcome.value["detail"], "device " + serial + " not found");
  EXPECT_TRUE(fake.calls().empty());
}

// An address is refused like a serial: adb would connect to "10.0.0.5" while
// the answer named "10.0.0.5\0x:5555". Nothing runs and no stage is told.
TEST(AdbExeFake, AnAddressThatIsNotPlainTextIsRefusedBeforeAnyRun) {
  FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  std::vector<ConnectStage> stages;
  const ConnectProgress progress = [&](ConnectStage s) { stages.push_back(s); };
  for (const std::string& host : {std::string(), std::string("10.0.0.5\0x", 10), std::string("10.0.0.5\n"),
                                  std::string("\t10.0.0.5"), std::string("10.0.0.5\x7f")}) {
    const std::function<void()> ops[] = {
        [&] { adb->adb_connect(host, 5555); },
        [&] { adb->adb_connect_until(host, 5555, 10s, progress); },
        [&] { adb->adb_switch_to_tcp(host, 41234, 10s, progress); },
        [&] { adb->adb_pair(host, 37145, "123456"); },
    };
    for (const auto& op : ops) EXPECT_EQ(failure_of(op), AdbError::connect_failed("invalid ip")) << host;
  }
  EXPECT_TRUE(stages.empty());
  EXPECT_TRUE(fake.calls().empty());

  testing::TestApp app;
  app.state.store_adb(adb);
  const std::string ip("10.0.0.5\0x", 10);
  EXPECT_EQ(app.call("device_connect", {{"ip", ip}, {"port", 5555}}).error_text(), "connect failed: invalid ip");
  EXPECT_TRUE(fake.calls().empty());
}

TEST(AdbExeFake, DeviceOperationArgv) {
  FakeAdb fake;
  fake.scenario({{"default", {{"stdout", "Success\n"}}}});
  auto adb = make_adb_exe(fake.path());
  EXPECT_EQ(adb->adb_install("S", "/tmp/a b.apk", true), "Success\n");
  adb->adb_install_no_downgrade("S", "/tmp/a b.apk");
  adb->adb_uninstall("S", "dev.morvane.iptv");
  adb->adb_reboot("S");
  adb->adb_shell_auto("S", "input text 'a b'");
  using V = std::vector<std::string>;
  auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(argv_of(calls[0]), (V{"-s", "S", "install", "-r", "-t", "-d", "/tmp/a b.apk"}));
  EXPECT_EQ(argv_of(calls[1]), (V{"-s", "S", "install", "-r", "-t", "/tmp/a b.apk"}));
  EXPECT_EQ(argv_of(calls[2]), (V{"-s", "S", "uninstall", "dev.morvane.iptv"}));
  EXPECT_EQ(argv_of(calls[3]), (V{"-s", "S", "reboot"}));
  EXPECT_EQ(argv_of(calls[4]), (V{"-s", "S", "shell", "input text 'a b'"}));

  EXPECT_EQ(failure_of([&] { adb->adb_install("S", std::string("/tmp/\xFF.apk"), false); }),
            AdbError::io("apk path is not UTF-8"));
  EXPECT_EQ(fake.calls().size(), 5u);
}

TEST(AdbExeFake, Screencap) {
  FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  struct Case {
    Json step;
    std::optional<AdbError> err;
  };
  const Case cases[] = {
      {{{"stdout_b64", "iVBORw0KGgoAAA0K"}, {"stderr", "WARNING: linker: odd\n"}}, std::nullopt},
      {{{"exit", 0}}, AdbError::io("no output")},
      {{{"stderr", "error: device offline\n"}, {"exit", 1}}, AdbError::offline()},
      {{{"stdout", "partial"}, {"stderr", "something else\n"}, {"exit", 1}}, AdbError::io("no output")},
  };
  for (const auto& c : cases) {
    fake.scenario({{"default", c.step}});
    Bytes png;
    EXPECT_EQ(failure_of([&] { png = adb->adb_screencap("S"); }), c.err) << c.step.dump();
    if (!c.err) EXPECT_EQ(png.size(), 12u);
  }
  EXPECT_EQ(argv_of(fake.calls()[0]), (std::vector<std::string>{"-s", "S", "exec-out", "screencap", "-p"}));
}

TEST(AdbExeFake, DevicePropsTrimsReplacesSerialAndStopsAtTheFirstFailure) {
  FakeAdb fake;
  fake.scenario({{"by_args",
                  {{"-s S shell getprop ro.serialno", {{"stdout", "\r\n"}}},
                   {"-s S shell getprop ro.product.model", {{"stdout", " Sim TV \n"}}},
                   {"-s S shell getprop ro.product.manufacturer", {{"stdout", "Acme\n"}}},
                   {"-s S shell getprop ro.build.version.release", {{"stdout", "11\n"}}},
                   {"-s S shell getprop ro.build.version.sdk", {{"stdout", "+30\n"}}},
                   {"-s T shell getprop ro.serialno", {{"stdout", "TSER\n"}}},
                   {"-s T shell getprop ro.product.model", {{"stderr", "error: device offline\n"}, {"exit", 1}}}}}});
  auto adb = make_adb_exe(fake.path());
  EXPECT_EQ(adb->adb_device_props("S"), (DeviceProps{"S", "Sim TV", "Acme", "11", 30}));
  std::filesystem::remove(fake.dir() / "calls.jsonl");
  EXPECT_EQ(failure_of([&] { adb->adb_device_props("T"); }), AdbError::offline());
  EXPECT_EQ(fake.calls().size(), 2u);
}

// The wiring of a connect: the answer's reading is adb_parser_test's; here
// the device list is read before a connect (the server's room,
// adb_ceiling.h) and after it, and the target's entry taken.
TEST(AdbExeFake, ConnectReadsTheListedEntry) {
  FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  const std::string list =
      "List of devices attached\n10.0.0.5:5555\tdevice model:Big_TV\n10.0.0.6:5556 offline\n[::1]:5555 device\n";
  struct Case {
    std::string host, connect_out;
    std::uint16_t port;
    std::string target;
    DeviceEntry entry;
  };
  const Case cases[] = {
      {"10.0.0.5",
       "connected to 10.0.0.5:5555\n",
       5555,
       "10.0.0.5:5555",
       {"10.0.0.5:5555", "Big TV", DeviceTransport::tcp, DeviceState::device}},
      {"10.0.0.6",
       "already connected to 10.0.0.6:5556\n",
       5556,
       "10.0.0.6:5556",
       {"10.0.0.6:5556", {}, DeviceTransport::tcp, DeviceState::offline}},
      // Listed under no serial: a new entry for the target.
      {"10.0.0.7",
       "connected to 10.0.0.7:5555\n",
       5555,
       "10.0.0.7:5555",
       {"10.0.0.7:5555", {}, DeviceTransport::tcp, DeviceState::unknown}},
      // An IPv6 literal in brackets, as adb reads and lists it.
      {"::1",
       "connected to [::1]:5555\n",
       5555,
       "[::1]:5555",
       {"[::1]:5555", {}, DeviceTransport::tcp, DeviceState::device}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(fake.dir() / "calls.jsonl");
    fake.scenario(
        {{"by_args", {{"connect " + c.target, {{"stdout", c.connect_out}}}, {"devices -l", {{"stdout", list}}}}}});
    EXPECT_EQ(adb->adb_connect(c.host, c.port), c.entry) << c.connect_out;
    auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(argv_of(calls[0]), (std::vector<std::string>{"devices", "-l"}));
    EXPECT_EQ(argv_of(calls[1]), (std::vector<std::string>{"connect", c.target}));
    EXPECT_EQ(argv_of(calls[2]), (std::vector<std::string>{"devices", "-l"}));
  }
  // A refusal is thrown without a list after it.
  std::filesystem::remove(fake.dir() / "calls.jsonl");
  fake.scenario({{"default", {{"stdout", "failed to authenticate to 10.0.0.5:5555\n"}}}});
  EXPECT_EQ(failure_of([&] { adb->adb_connect("10.0.0.5", 5555); }), AdbError::unauthorized());
  EXPECT_EQ(fake.calls().size(), 2u);
}

TEST(AdbExeFake, ConnectUntilWithZeroWaitGivesAuthPendingAtOnce) {
  FakeAdb fake;
  fake.scenario({{"default", {{"stdout", "failed to authenticate to 10.0.0.5:5555\n"}}}});
  std::vector<ConnectStage> stages;
  auto err = failure_of([&] {
    make_adb_exe(fake.path())->adb_connect_until("10.0.0.5", 5555, 0s, [&](ConnectStage s) { stages.push_back(s); });
  });
  auto calls = fake.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(argv_of(calls.back()), (std::vector<std::string>{"connect", "10.0.0.5:5555"}));  // no list after it
  EXPECT_LT(secs_since_logged(calls.back()), 0.9);  // nor the pause in front of one
  EXPECT_EQ(err, AdbError::wireless_error(WirelessErrorKind::auth_pending));
  EXPECT_EQ(stages, (std::vector<ConnectStage>{ConnectStage::connecting, ConnectStage::auth_pending}));
}

TEST(AdbExeFake, ConnectUntilWaitsForTheDeviceState) {
  FakeAdb fake;
  fake.scenario({{"sequence",
                  {{{"stdout", "List of devices attached\n\n"}},
                   {{"stdout", "connected to 10.0.0.5:5555\n"}},
                   {{"stdout", "List of devices attached\n10.0.0.5:5555 unauthorized\n"}},
                   {{"stdout", "List of devices attached\n10.0.0.5:5555 unauthorized\n"}},
                   {{"stdout", "List of devices attached\n10.0.0.5:5555 device model:TV\n"}}}}});
  std::vector<ConnectStage> stages;
  auto t0 = Clock::now();
  auto e =
      make_adb_exe(fake.path())->adb_connect_until("10.0.0.5", 5555, 10s, [&](ConnectStage s) { stages.push_back(s); });
  EXPECT_EQ(e.state, DeviceState::device);
  EXPECT_EQ(e.model, "TV");
  EXPECT_EQ(stages, (std::vector<ConnectStage>{ConnectStage::connecting, ConnectStage::auth_pending}));
  EXPECT_GE(secs_since(t0), 1.9);  // two 1 s pauses between lists
}

// The wiring of the switch to TCP mode (the answers' reading is
// adb_parser_test's): the list of the room check, connect, tcpip, then
// disconnect whatever the switch answered; a host name is refused only
// after the TV was told to switch.
TEST(AdbExeFake, SwitchToTcpRunsAndRefusals) {
  FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  struct Case {
    std::string host;
    std::string connect_out, tcpip_out;
    AdbError err;
    std::size_t runs;
  };
  const Case cases[] = {
      {"10.0.0.5", "failed to connect to '10.0.0.5:41234': Connection refused\n", "",
       AdbError::wireless_error(WirelessErrorKind::connect_refused), 2},
      {"10.0.0.5", "connected to 10.0.0.5:41234\n", "error: closed\n",
       AdbError::wireless_error(WirelessErrorKind::tcpip_failed), 4},
      {"tv.local", "connected to tv.local:41234\n", "restarting in TCP mode port: 5555\n",
       AdbError::connect_failed("invalid ip"), 4},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(fake.dir() / "calls.jsonl");
    fake.scenario({{"by_args",
                    {{"connect " + c.host + ":41234", {{"stdout", c.connect_out}}},
                     {"-s " + c.host + ":41234 tcpip 5555", {{"stdout", c.tcpip_out}}}}}});
    std::vector<ConnectStage> stages;
    EXPECT_EQ(
        failure_of([&] { adb->adb_switch_to_tcp(c.host, 41234, 10s, [&](ConnectStage s) { stages.push_back(s); }); }),
        c.err)
        << c.connect_out;
    EXPECT_EQ(stages.front(), ConnectStage::tcpip);
    auto calls = fake.calls();
    ASSERT_EQ(calls.size(), c.runs) << c.connect_out;
    EXPECT_EQ(argv_of(calls[0]), (std::vector<std::string>{"devices", "-l"}));
    EXPECT_EQ(argv_of(calls[1]), (std::vector<std::string>{"connect", c.host + ":41234"}));
    if (c.runs < 4) continue;
    EXPECT_EQ(argv_of(calls[2]), (std::vector<std::string>{"-s", c.host + ":41234", "tcpip", "5555"}));
    EXPECT_EQ(argv_of(calls[3]), (std::vector<std::string>{"disconnect", c.host + ":41234"}));
  }
}

// The wiring of pairing (the guid rules are adb_parser_test's): the code
// goes on stdin only, and only stdout is read.
TEST(AdbExeFake, PairSendsTheCodeOnStdinOnly) {
  FakeAdb fake;
  auto adb = make_adb_exe(fake.path());
  struct Case {
    Json step;
    std::optional<std::string> guid;
    std::optional<AdbError> err;
  };
  const std::string ok = "Successfully paired to 192.168.1.20:37145 ";
  const Case cases[] = {
      {{{"stdout", ok + "[guid=adb-R58M1234-AbCdEf]\n"}}, "adb-R58M1234-AbCdEf", {}},
      {{{"stderr", ok + "[guid=adb-x]\n"}}, {}, AdbError::pair_failed()},
      {{{"stderr", "adb: unknown command pair\n"}, {"exit", 1}}, {}, AdbError::pair_failed()},
  };
  for (const auto& c : cases) {
    auto step = c.step;
    step["read_stdin"] = true;
    fake.scenario({{"default", step}});
    std::optional<std::string> guid;
    EXPECT_EQ(failure_of([&] { guid = adb->adb_pair("192.168.1.20", 37145, "123456"); }), c.err) << c.step.dump();
    EXPECT_EQ(guid, c.guid) << c.step.dump();
  }
  for (const auto& call : fake.calls()) {
    EXPECT_EQ(argv_of(call), (std::vector<std::string>{"pair", "192.168.1.20:37145"}));
    EXPECT_EQ(call["stdin"], "123456\n");
  }
}

}  // namespace
}  // namespace tarsel

namespace tarsel {
namespace {

TEST(AdbExeFake, PairingThatNeverEndsIsBoundedAndKeepsTheCodeOut) {
  FakeAdb fake;
  fake.scenario({{"default", {{"read_stdin", true}, {"exec_sleep", 100}}}});
  auto t0 = Clock::now();
  auto err =
      failure_of([&] { make_adb_exe(fake.path(), {.pair_deadline = 1s})->adb_pair("192.168.1.20", 37145, "918273"); });
  EXPECT_LT(secs_since(t0), 2.0);
  ASSERT_TRUE(err);
  EXPECT_EQ(*err, AdbError::timeout("pair", 1));
  EXPECT_EQ(adb_error_display(*err).find("918273"), std::string::npos);
  EXPECT_EQ(adb_error_outcome_code(*err), "timeout");
}

}  // namespace
}  // namespace tarsel
