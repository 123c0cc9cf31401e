// The lock one running instance holds: taken at once or refused, and never
// kept by a holder that is gone.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

TEST(FileLockTry, TakenAtOnceOrRefusedWhileHeld) {
  testing::TempDir dir;
  const auto path = dir.path() / "instance.lock";
  {
    std::ofstream(path) << "left by an earlier run";  // an existing file is no lock
  }
  auto first = FileLock::try_lock(path);
  ASSERT_TRUE(first);
  EXPECT_FALSE(FileLock::try_lock(path));  // another holder, even in this process
  first.reset();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(FileLock::try_lock(path));
  EXPECT_THROW(FileLock::try_lock(dir.path() / "missing" / "instance.lock"), std::system_error);
}

TEST(FileLockTry, AHolderKilledHoldsNothing) {
  testing::TempDir dir;
  const auto path = dir.path() / "instance.lock";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto lock = FileLock::try_lock(path);
    char c = lock ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(FileLock::try_lock(path));
  kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(FileLock::try_lock(path));
}

}  // namespace
}  // namespace tarsel
