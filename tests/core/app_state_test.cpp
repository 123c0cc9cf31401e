#include <gtest/gtest.h>

#include <thread>

#include "core/app_state.h"
#include "core/command_error.h"
#include "support/scripted_adb_backend.h"
#include "support/test_app.h"

namespace tarsel {

namespace {

// A scripted backend that counts its destruction.
struct TrackedBackend : testing::ScriptedAdbBackend {
  explicit TrackedBackend(int* d) : destroyed(d) {}
  ~TrackedBackend() override { ++*destroyed; }
  int* destroyed;
};
std::shared_ptr<AdbBackend> tracked_backend(int* destroyed) { return std::make_shared<TrackedBackend>(destroyed); }

std::string accessor_error(const AppState& s) {
  try {
    s.adb();
  } catch (const CommandError& e) {
    return e.text();
  }
  return "";
}

TEST(AppState, EmptyThenFilledAndHoldersKeepTheirBackend) {
  AppState s;
  EXPECT_EQ(accessor_error(s), "adb not ready");
  EXPECT_FALSE(s.adb_ready());
  int destroyed = 0;
  s.store_adb(tracked_backend(&destroyed));
  auto held = s.adb();
  s.store_adb(tracked_backend(&destroyed));
  EXPECT_EQ(destroyed, 0);  // the first is still held
  EXPECT_NE(held, s.adb());
  held.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(AppState, PoisonedStateRefusesReadsAndStores) {
  AppState s;
  int destroyed = 0;
  s.store_adb(tracked_backend(&destroyed));
  s.poison_for_test();
  EXPECT_EQ(accessor_error(s), "state poisoned");
  EXPECT_FALSE(s.adb_ready());
  EXPECT_THROW(s.store_adb(tracked_backend(&destroyed)), CommandError);
}

TEST(AppState, ConcurrentReadersAndWriters) {
  AppState s;
  int destroyed = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        if (t == 0 && i % 50 == 0) s.store_adb(tracked_backend(&destroyed));
        (void)s.try_adb();
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_TRUE(s.adb_ready());
}

TEST(PlatformInfo, ReportsAdbReadiness) {
  testing::TestApp app;
  EXPECT_EQ(app.call("platform_info").value.dump(),
            R"({"platform":"linux","usb":true,"phoneUsb":false,"adbReady":false})");
  int destroyed = 0;
  app.state.store_adb(tracked_backend(&destroyed));
  EXPECT_EQ(app.call("platform_info").value["adbReady"], true);
}

}  // namespace
}  // namespace tarsel
