// Start-up pieces that need no display: the configuration thread, the shell
// builder's registries, the process set-up and the navigation allow-list.
#include "shell/startup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "core/app_state.h"
#include "shell/scheme_server.h"
#include "shell/shell_window.h"

namespace tarsel {
namespace {

TEST(Startup, ConfigurationIsBuiltOnAThreadWithAnEightMiBStack) {
  std::size_t stack = 0;
  bool on_main = true;
  pthread_t main_thread = pthread_self();
  AppConfig c = build_config_on_thread([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    on_main = pthread_equal(pthread_self(), main_thread);
    return build_app_config();
  });
  EXPECT_FALSE(on_main);
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_EQ(c.windows.size(), 1u);
}

TEST(StartupDeathTest, FailuresEndTheProcessWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_config_on_thread([]() -> AppConfig { throw std::runtime_error("boom"); }),
              ::testing::ExitedWithCode(101), "panicked(.|\n)*boom(.|\n)*generated configuration panicked");
  EXPECT_EXIT(
      {
        ShellBuilder b;
        AppState first;
        AppState second;
        b.manage(first);
        b.manage(second);
      },
      ::testing::ExitedWithCode(101), "already managed");
  EXPECT_EXIT(panic("error while running Tarsel Installer: x"), ::testing::ExitedWithCode(101),
              "error while running Tarsel Installer: x");
}

TEST(Startup, BuilderKeepsPluginsInOrderAndRefusesReservedNames) {
  ShellBuilder b;
  std::vector<std::string> ran;
  for (const char* name : {"selfupdate", "multicast", "usbadb"})
    b.plugin(name, [&ran, name] {
      ran.push_back(name);
      return true;
    });
  EXPECT_THROW(b.plugin("window", [] { return true; }), std::invalid_argument);
  EXPECT_THROW(b.plugin("multicast", [] { return true; }), std::invalid_argument);
  b.setup([&] {
    ran.push_back("hook");
    return true;
  });
  EXPECT_TRUE(b.run_setup());
  EXPECT_EQ(ran, (std::vector<std::string>{"selfupdate", "multicast", "usbadb", "hook"}));
  b.setup([] { return false; });
  EXPECT_FALSE(b.run_setup());
}

TEST(Startup, BrokenPipeFailsTheWriteAndChildrenGetTheDefaultAction) {
  prepare_process();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // the reader is gone, like a finished child
  errno = 0;
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);

  // A child started now does not inherit an ignored SIGPIPE.
  FILE* p = popen("grep '^SigIgn' /proc/self/status", "r");
  ASSERT_TRUE(p);
  char line[128] = {};
  ASSERT_TRUE(fgets(line, sizeof line, p));
  pclose(p);
  unsigned long long mask = std::strtoull(line + 7, nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST(Startup, ClosedStandardDescriptorsAreReopened) {
  EXPECT_EXIT(
      {
        close(0);
        close(2);
        prepare_process();
        bool ok = fcntl(0, F_GETFD) != -1 && fcntl(2, F_GETFD) != -1;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Navigation, OnlyOurOriginMayBeShown) {
  const std::pair<const char*, bool> uris[] = {
      {"tarsel://localhost/index.html", true},
      {"tarsel://localhost/assets/x.js", true},
      {"about:blank", true},
      {"tarsel://localhost", false},
      {"tarsel://localhost.evil/index.html", false},
      {"tarsel://evil/index.html", false},
      {"tarsel://user@localhost/index.html", false},
      {"https://localhost/index.html", false},
      {"http://127.0.0.1:1420/", false},
      {"data:text/html,x", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& [uri, allowed] : uris) EXPECT_EQ(navigation_allowed(uri), allowed) << uri;
  EXPECT_FALSE(is_own_origin_uri("about:blank"));
}

TEST(PageRestarts, ThreeWithinAMinuteThenNoneUntilTheOldestIsAMinuteOld) {
  using std::chrono::seconds;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const std::pair<int, bool> deaths[] = {
      {0, true},   {1, true},   {2, true},  // three quick ones are loaded again
      {3, false},  {59, false},             // the fourth within the minute is not
      {60, true},                           // the first has aged out
      {61, true},  {62, true},              // the second and third too, one by one
      {63, false},                          // and the minute is full again
      {200, true},
  };
  PageRestarts restarts;
  for (const auto& [at, allowed] : deaths) EXPECT_EQ(restarts.allow(t0 + seconds(at)), allowed) << "at " << at << " s";
}

}  // namespace
}  // namespace tarsel
