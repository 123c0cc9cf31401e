// The bridge's protocol without a web engine: a recording page and replies,
// and a UI queue the test drains itself.
#include "shell/bridge_core.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/command_error.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;

// What reached the page, in order: answers and events alike.
struct PageLog {
  std::vector<std::string> lines;
};

class RecordingReply final : public BridgeReply {
 public:
  explicit RecordingReply(PageLog& log) : log_(log) {}
  void resolve(const std::string& reply_json) override { log_.lines.push_back("ok " + reply_json); }
  void reject(const std::string& message) override { log_.lines.push_back("err " + message); }

 private:
  PageLog& log_;
};

class RecordingPage final : public BridgePage {
 public:
  explicit RecordingPage(PageLog& log) : log_(log) {}
  std::string uri() const override { return address; }
  void deliver(std::uint64_t id, const std::string& name, const std::string& payload_json) override {
    log_.lines.push_back("event " + std::to_string(id) + " " + name + " " + payload_json);
  }
  std::string address = "tarsel://localhost/index.html";

 private:
  PageLog& log_;
};

// The UI thread's FIFO; answers and events may be posted from any thread.
class TestQueue {
 public:
  PostToUi poster() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(mu_);
      items_.push_back(std::move(fn));
    };
  }
  std::size_t size() {
    std::lock_guard lock(mu_);
    return items_.size();
  }
  void drain() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mu_);
      batch.swap(items_);
    }
    for (auto& fn : batch) fn();
  }
  bool wait_for(std::size_t n) {
    for (auto end = std::chrono::steady_clock::now() + 10s; size() < n;) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

 private:
  std::mutex mu_;
  std::deque<std::function<void()>> items_;
};

Json version(CommandContext&) { return Json{{"versionName", "0.1.8"}}; }
Json refuses(CommandContext&) { throw CommandError("no_keyring"); }
// Runs on the pool: three events, then the answer.
Json connects(CommandContext& ctx) {
  for (int i = 0; i < 3; ++i) ctx.emit("device://connect-progress", Json{{"stage", i}});
  return "connected";
}
const std::array<CommandEntry, 3> kStubs = {{
    {"app_version", CommandMode::Sync, version},
    {"secure_get", CommandMode::Sync, refuses},
    {"device_wireless_connect", CommandMode::Async, connects},
}};

class BridgeCoreTest : public ::testing::Test {
 protected:
  BridgeCoreTest() : core(queue.poster()), page(log), dispatcher(AppHandle{nullptr, &core, nullptr}, kStubs) {
    core.set_dispatcher(&dispatcher);
    core.attach(page, "main");
  }
  // Sends one message and delivers what the UI queue holds.
  void send(std::optional<std::string_view> message) {
    core.receive(message, std::make_unique<RecordingReply>(log));
    queue.drain();
  }
  void call(const std::string& cmd, const Json& args = Json::object()) {
    send(Json{{"cmd", cmd}, {"args", args}}.dump());
  }
  std::string last() const { return log.lines.empty() ? "" : log.lines.back(); }

  TestQueue queue;
  PageLog log;
  BridgeCore core;
  RecordingPage page;
  Dispatcher dispatcher;
};

TEST(BridgeCall, ParsesTheCallOrNothing) {
  const std::pair<const char*, std::optional<Json>> cases[] = {
      {R"({"cmd":"device_props","args":{"serial":"s1"}})", Json{{"serial", "s1"}}},
      {R"({"cmd":"device_list"})", Json::object()},
      {R"({"cmd":"device_list","args":null})", Json::object()},
      {R"({"cmd":"device_list","args":[1],"extra":true})", Json::parse("[1]")},  // the command's readers refuse it
      {R"({"cmd":42,"args":{}})", std::nullopt},
      {R"({"args":{}})", std::nullopt},
      {R"(["device_list"])", std::nullopt},
      {R"("device_list")", std::nullopt},
      {"{", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, args] : cases) {
    SCOPED_TRACE(text);
    auto call = parse_bridge_call(text);
    ASSERT_EQ(call.has_value(), args.has_value());
    if (call) {
      EXPECT_EQ(call->args, *args);
    }
  }
  EXPECT_EQ(parse_bridge_call(R"({"cmd":"device_list"})")->command, "device_list");
}

// Nested `n` deep: the call's object, then arrays around a number.
std::string call_nested(std::size_t n) {
  return R"({"cmd":"device_list","args":{"a":)" + std::string(n - 2, '[') + "1" + std::string(n - 2, ']') + "}}";
}

TEST(BridgeCall, TextPastTheLimitsIsNoCall) {
  ASSERT_TRUE(parse_bridge_call(call_nested(kMaxBridgeNesting)));
  const std::pair<std::string, const char*> cases[] = {
      {call_nested(kMaxBridgeNesting + 1), "one level too deep"},
      {std::string(100000, '[') + std::string(100000, ']'), "100,000 brackets"},
      {std::string(100000, '{'), "100,000 unclosed braces"},
      {R"({"cmd":"device_list","args":{"pad":")" + std::string(kMaxBridgeMessageBytes, 'x') + R"("}})", "too large"},
      {std::string(R"({"cmd":"device_list"})") + '\0' + "junk", "a NUL and more after the call"},
      {"{\"cmd\":\"a\xff\"}", "a name that is not UTF-8"},
  };
  for (const auto& [text, what] : cases) EXPECT_FALSE(parse_bridge_call(text)) << what;
}

TEST(BridgeCall, NestingCountsBracketsOutsideStringsOnly) {
  const std::tuple<std::string, std::size_t, bool> cases[] = {
      {"[[1]]", 2, true},
      {"[[1]]", 1, false},
      {R"(["[[[[", "\"[[["])", 1, true},  // brackets in strings, an escaped quote
      {R"(["\\", [[]]])", 2, false},      // an escaped backslash ends its string
      {"]]]][[", 2, true},                // closings before openings never go below zero
      {"", 0, true},
  };
  for (const auto& [text, depth, within] : cases) EXPECT_EQ(json_nesting_within(text, depth), within) << text;
}

TEST_F(BridgeCoreTest, AnswersReachThePageThroughTheQueue) {
  core.receive(R"({"cmd":"app_version","args":{}})", std::make_unique<RecordingReply>(log));
  // The sync command has answered, but the page hears of it only from the queue.
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(core.pending_count(), 1u);
  queue.drain();
  EXPECT_EQ(log.lines, std::vector<std::string>{R"(ok {"versionName":"0.1.8"})"});
  EXPECT_EQ(core.pending_count(), 0u);

  call("secure_get");
  EXPECT_EQ(last(), "err no_keyring");
}

TEST_F(BridgeCoreTest, ANulNeitherCutsTheCallNorItsAnswer) {
  const std::string name("platform_info\0x", 15);
  call(name);
  EXPECT_EQ(last(), "err Command " + name + " not allowed by ACL");
  // Answers and events travel as JSON, which escapes the NUL.
  EXPECT_EQ(bridge_json_text(Json(std::string("a\0b", 3))), R"("a\u0000b")");
}

TEST_F(BridgeCoreTest, MessagesThatAreNoCallAreRejectedAtOnce) {
  for (std::optional<std::string_view> message :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"{"},
        std::optional<std::string_view>{R"({"cmd":1})"}}) {
    core.receive(message, std::make_unique<RecordingReply>(log));
    EXPECT_EQ(last(), "err invalid message");
  }
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(core.pending_count(), 0u);
}

TEST_F(BridgeCoreTest, RefusesWhatTheCapabilityDoesNotGrant) {
  const std::pair<const char*, const char*> cases[] = {
      {"nope_command", "err Command nope_command not allowed by ACL"},
      {"App_version", "err Command App_version not allowed by ACL"},
      {"event_emit", "err Command event_emit not allowed by ACL"},
      // Granted, but not in the dispatcher's table.
      {"lan_scan", "err Command lan_scan not found"},
  };
  for (const auto& [cmd, answer] : cases) {
    call(cmd);
    EXPECT_EQ(last(), answer) << cmd;
  }
  // Another window, a page of another origin, or no page at all: every command is refused.
  BridgeCore other(queue.poster());
  other.set_dispatcher(&dispatcher);
  other.attach(page, "second");
  other.receive(R"({"cmd":"app_version"})", std::make_unique<RecordingReply>(log));
  queue.drain();
  EXPECT_EQ(last(), "err Command app_version not allowed by ACL");
  for (const char* address : {"about:blank", "tarsel://localhost.evil/index.html", ""}) {
    page.address = address;
    call("app_version");
    EXPECT_EQ(last(), "err Command app_version not allowed by ACL") << address;
  }
  BridgeCore detached(queue.poster());
  detached.set_dispatcher(&dispatcher);
  detached.receive(R"({"cmd":"app_version"})", std::make_unique<RecordingReply>(log));
  queue.drain();
  EXPECT_EQ(last(), "err Command app_version not allowed by ACL");
}

TEST_F(BridgeCoreTest, WithoutADispatcherEveryGrantedCommandIsNotFound) {
  BridgeCore bare(queue.poster());
  bare.attach(page, "main");
  bare.receive(R"({"cmd":"app_version"})", std::make_unique<RecordingReply>(log));
  queue.drain();
  EXPECT_EQ(last(), "err Command app_version not found");
}

TEST_F(BridgeCoreTest, SubscriptionsRouteEventsUntilCancelledOrDropped) {
  call("event_listen", {{"event", "provision://step"}});
  ASSERT_EQ(last(), "ok 1");
  call("event_listen", {{"event", "provision://progress"}});
  ASSERT_EQ(last(), "ok 2");
  log.lines.clear();

  EXPECT_TRUE(core.emit("provision://step", Json{{"serial", "tv-1"}, {"step", "install"}}));
  EXPECT_TRUE(core.emit("workspace://action", Json{{"outcome", 1}}));  // nobody listens
  EXPECT_FALSE(core.emit("bad name", Json()));
  queue.drain();
  // The payload keeps the backend's key order.
  EXPECT_EQ(log.lines, std::vector<std::string>{R"(event 1 provision://step {"serial":"tv-1","step":"install"})"});

  // Cancelling needs the subscription's own name; a mismatch changes nothing.
  call("event_unlisten", {{"event", "provision://progress"}, {"id", 1}});
  EXPECT_EQ(last(), "ok null");
  EXPECT_EQ(core.subscription_count(), 2u);
  call("event_unlisten", {{"event", "provision://step"}, {"id", 1}});
  EXPECT_EQ(core.subscription_count(), 1u);
  log.lines.clear();
  core.emit("provision://step", Json{{"serial", "tv-2"}});
  queue.drain();
  EXPECT_TRUE(log.lines.empty());

  // Events never reach a page of another origin.
  page.address = "about:blank";
  core.emit("provision://progress", Json(1));
  queue.drain();
  EXPECT_TRUE(log.lines.empty());
  page.address = "tarsel://localhost/index.html";

  core.drop_subscriptions();
  EXPECT_EQ(core.subscription_count(), 0u);
}

TEST_F(BridgeCoreTest, ADetachedPageHearsNothingMore) {
  call("event_listen", {{"event", "device://connect-progress"}});
  log.lines.clear();
  core.receive(R"({"cmd":"device_wireless_connect"})", std::make_unique<RecordingReply>(log));
  ASSERT_TRUE(queue.wait_for(4));
  core.detach();
  EXPECT_EQ(core.subscription_count(), 0u);
  EXPECT_EQ(core.pending_count(), 0u);
  queue.drain();  // the events and the answer that were on their way
  EXPECT_TRUE(log.lines.empty());
  call("app_version");
  EXPECT_EQ(log.lines, std::vector<std::string>{"err Command app_version not allowed by ACL"});
}

TEST_F(BridgeCoreTest, EventCommandsWordTheirArgumentErrorsLikeCommands) {
  const std::pair<Json, const char*> cases[] = {
      {Json{{"event", "bad name"}},
       "err invalid args `event` for command `event_listen`: invalid value: string \"bad name\", expected an event "
       "name"},
      {Json::object(),
       "err invalid args `event` for command `event_listen`: command event_listen missing required key event"},
  };
  for (const auto& [args, answer] : cases) {
    call("event_listen", args);
    EXPECT_EQ(last(), answer);
  }
  call("event_unlisten", {{"event", "provision://step"}});
  EXPECT_EQ(last(),
            "err invalid args `id` for command `event_unlisten`: command event_unlisten missing required key id");
  EXPECT_EQ(core.subscription_count(), 0u);
}

TEST_F(BridgeCoreTest, ACommandsEventsReachThePageBeforeItsAnswer) {
  call("event_listen", {{"event", "device://connect-progress"}});
  log.lines.clear();
  core.receive(R"({"cmd":"device_wireless_connect"})", std::make_unique<RecordingReply>(log));
  ASSERT_TRUE(queue.wait_for(4));  // three events and the answer, posted from the pool thread
  queue.drain();
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           R"(event 1 device://connect-progress {"stage":0})",
                           R"(event 1 device://connect-progress {"stage":1})",
                           R"(event 1 device://connect-progress {"stage":2})",
                           R"(ok "connected")",
                       }));
}

}  // namespace
}  // namespace tarsel
