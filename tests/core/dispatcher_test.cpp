#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <set>
#include <thread>

#include "core/blocking_pool.h"
#include "core/command_error.h"
#include "core/command_names.h"
#include "core/dispatcher.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using testing::TestApp;

TEST(CommandTable, HoldsExactlyTheThirtySixNamesWithSevenSync) {
  std::set<std::string_view> table_names;
  int sync = 0;
  for (const auto& entry : command_table()) {
    table_names.insert(entry.name);
    if (entry.mode == CommandMode::Sync) ++sync;
  }
  EXPECT_EQ(table_names, std::set<std::string_view>(kCommandNames.begin(), kCommandNames.end()));
  EXPECT_EQ(sync, 7);
  for (auto name :
       {"platform_info", "app_version", "network_info", "secure_get", "secure_set", "secure_clear", "secure_status"}) {
    bool found = false;
    for (const auto& entry : command_table())
      if (entry.name == name) found = entry.mode == CommandMode::Sync;
    EXPECT_TRUE(found) << name;
  }
}

TEST(Dispatcher, RefusesNamesOutsideTheTableWithoutAnswering) {
  TestApp app;
  for (std::string name : {"device_lis", "Device_list", "secure_g", "abcdefg", "device_find_connect_portx"}) {
    bool answered = false;
    Invocation inv{name, Json::object(), "main", Responder([&](Answer) { answered = true; })};
    EXPECT_FALSE(app.dispatcher.dispatch(std::move(inv))) << name;
    EXPECT_FALSE(answered) << name;
    // Through the shell's path the capability check refuses first.
    EXPECT_EQ(app.call(name).error_text(), "Command " + name + " not allowed by ACL");
  }
}

TEST(Dispatcher, UnknownNameThatPassedTheCheckIsNotFound) {
  TestApp app;
  // The event commands pass the check but are the shell's, not the dispatcher's.
  EXPECT_EQ(app.call("event_listen").error_text(), "Command event_listen not found");
}

TEST(Dispatcher, SyncCommandHasAnsweredWhenDispatchReturns) {
  TestApp app;
  std::optional<Answer> got;
  Invocation inv{"app_version", Json::object(), "main", Responder([&](Answer a) { got = std::move(a); })};
  ASSERT_TRUE(app.dispatcher.dispatch(std::move(inv)));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->value.dump(), R"({"versionName":"0.1.8","versionCode":1008})");
}

// A stub table to observe async scheduling and failure answers.
std::barrier<>* g_barrier = nullptr;
Json both_must_run(CommandContext&) {
  g_barrier->arrive_and_wait();  // only returns when two instances overlap
  return "met";
}
Json throws_runtime(CommandContext&) { throw std::runtime_error("boom"); }
Json throws_other(CommandContext&) { throw 42; }
Json blocking_throws(CommandContext&) {
  return run_blocking([]() -> Json { throw std::runtime_error("disk on fire"); });
}
Json blocking_refuses(CommandContext&) {
  return run_blocking([]() -> Json { throw CommandError("adb not ready"); });
}
Json emits_then_answers(CommandContext& ctx) {
  for (int i = 0; i < 3; ++i) ctx.emit("test://tick", Json{{"i", i}});
  ctx.emit("bad name!", Json::object());  // invalid names are dropped
  return nullptr;
}

constexpr CommandEntry kStubTable[] = {
    {"both_must_run", CommandMode::Async, &both_must_run},
    {"throws_runtime", CommandMode::Async, &throws_runtime},
    {"throws_other_x", CommandMode::Async, &throws_other},
    {"blocking_throws", CommandMode::Async, &blocking_throws},
    {"blocking_refuses", CommandMode::Async, &blocking_refuses},
    {"emits_then_answers", CommandMode::Async, &emits_then_answers},
};

struct StubHost {
  testing::TempDir dir;
  testing::TempFolders folders{dir.path()};
  AppState state;
  testing::RecordingEvents events;
  Dispatcher dispatcher{AppHandle{&state, &events, &folders}, kStubTable};

  std::future<Answer> start(const std::string& name) {
    auto p = std::make_shared<std::promise<Answer>>();
    auto f = p->get_future();
    EXPECT_TRUE(dispatcher.dispatch(
        Invocation{name, Json::object(), "main", Responder([p](Answer a) { p->set_value(std::move(a)); })}));
    return f;
  }
};

// The name-length bound comes from the table given, not from the program's.
TEST(Dispatcher, FindsNamesOfAnyLengthItsTableHolds) {
  static constexpr CommandEntry kTable[] = {
      {"ping", CommandMode::Sync, &throws_runtime},
      {"a_name_longer_than_any_of_the_programs", CommandMode::Sync, &throws_runtime},
  };
  testing::TempDir dir;
  testing::TempFolders folders{dir.path()};
  AppState state;
  testing::RecordingEvents events;
  Dispatcher dispatcher{AppHandle{&state, &events, &folders}, kTable};
  for (const auto& entry : kTable) EXPECT_EQ(dispatcher.find(entry.name), &entry) << entry.name;
  for (auto name : {"pin", "", "a_name_longer_than_any_of_the_programs!"}) EXPECT_EQ(dispatcher.find(name), nullptr);
  EXPECT_EQ(Dispatcher(AppHandle{&state, &events, &folders}, {}).find(""), nullptr);
}

TEST(Dispatcher, TwoInstancesOfAnAsyncCommandRunConcurrently) {
  StubHost host;
  std::barrier<> barrier(2);
  g_barrier = &barrier;
  auto a = host.start("both_must_run");
  auto b = host.start("both_must_run");
  ASSERT_EQ(a.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_EQ(b.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(a.get().value, "met");
  EXPECT_EQ(b.get().value, "met");
}

TEST(Dispatcher, ACommandThatThrowsStillAnswersOnce) {
  StubHost host;
  struct Case {
    const char* name;
    std::string suffix;
  };
  for (const Case& c : {Case{"throws_runtime", " panicked with message \"boom\""}, Case{"throws_other_x", " panicked"},
                        Case{"blocking_throws", " panicked with message \"disk on fire\""}}) {
    auto f = host.start(c.name);
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.name;
    Answer a = f.get();
    EXPECT_FALSE(a.ok);
    std::string text = a.error_text();
    EXPECT_EQ(text.rfind("task ", 0), 0u) << text;
    EXPECT_TRUE(text.size() > c.suffix.size() && text.substr(text.size() - c.suffix.size()) == c.suffix) << text;
  }
}

TEST(Dispatcher, ACommandErrorFromABlockingJobIsTheAnswerUnchanged) {
  StubHost host;
  Answer a = host.start("blocking_refuses").get();
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error_text(), "adb not ready");
}

TEST(Dispatcher, EventsAreEmittedBeforeTheAnswer) {
  StubHost host;
  auto f = host.start("emits_then_answers");
  ASSERT_TRUE(f.get().ok);
  auto events = host.events.events();
  ASSERT_EQ(events.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(events[i].second["i"], i);
}

TEST(Responder, AnswersOnceAndAnswersWhenDropped) {
  std::vector<Answer> got;
  {
    Responder r([&](Answer a) { got.push_back(std::move(a)); });
    r.ok(1);
    r.ok(2);
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].value, 1);
  got.clear();
  {
    Responder r([&](Answer a) { got.push_back(std::move(a)); });
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].ok);
}

TEST(JoinError, Texts) {
  std::string m = "x";
  EXPECT_EQ(join_error_panicked(7, &m), "task 7 panicked with message \"x\"");
  EXPECT_EQ(join_error_panicked(7, nullptr), "task 7 panicked");
  EXPECT_EQ(join_error_cancelled(7), "task 7 was cancelled");
}

TEST(BlockingPool, GrowsSoManyBlockedJobsDoNotStarveEachOther) {
  // 64 jobs that all wait for each other can only finish if the pool grows.
  constexpr int kJobs = 64;
  std::barrier<> barrier(kJobs);
  std::vector<JoinHandle<int>> handles;
  for (int i = 0; i < kJobs; ++i)
    handles.push_back(blocking_pool_spawn([&barrier, i] {
      barrier.arrive_and_wait();
      return i;
    }));
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(handles[i].get(), i);
}

TEST(BlockingPool, AJobKeepsItsCommandErrorAndOnlyOtherFailuresBecomeJoinErrors) {
  // From a thread outside the pool (the job is posted) and from a pool
  // thread (the job runs in place): the same answers either way.
  auto outcomes = [] {
    std::vector<std::string> out;
    for (int which = 0; which < 3; ++which) {
      try {
        run_blocking([which]() -> int {
          if (which == 0) throw CommandError("invalid_target");
          if (which == 1) throw std::runtime_error("boom");
          return 7;
        });
        out.push_back("value");
      } catch (const JoinError& e) {
        out.push_back("join: " + e.text().substr(e.text().find(" panicked")));
      } catch (const CommandError& e) {
        out.push_back("command: " + e.text());
      }
    }
    return out;
  };
  const std::vector<std::string> want{"command: invalid_target", "join:  panicked with message \"boom\"", "value"};
  EXPECT_EQ(outcomes(), want);
  EXPECT_EQ(blocking_pool_spawn(outcomes).get(), want);
}

TEST(BlockingPool, APoolThreadRunsItsBlockingWorkItself) {
  EXPECT_FALSE(BlockingPool::on_pool_thread());
  auto [outer, inner] = blocking_pool_spawn([] {
                          auto here = std::this_thread::get_id();
                          return std::pair{here, run_blocking([] { return std::this_thread::get_id(); })};
                        }).get();
  EXPECT_EQ(outer, inner);
  EXPECT_NE(run_blocking([] { return std::this_thread::get_id(); }), std::this_thread::get_id());
}

}  // namespace
}  // namespace tarsel
