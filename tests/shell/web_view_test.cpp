// The real web view under X: the page served from the asset table, its
// policy, the bridge round trip, events and every refusal.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "core/command_context.h"
#include "core/command_error.h"
#include "shell/web_harness.h"

namespace tarsel::testing {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

Json ok(Json v) { return Json{{"ok", std::move(v)}}; }
Json err(std::string text) { return Json{{"err", std::move(text)}}; }

std::string js_string(const std::string& s) { return Json(s).dump(); }

TEST(WebView, PageCallsCommandsThroughTheBridge) {
  WebHarness h;
  ASSERT_TRUE(h.run("return window.pageReady === true").get<bool>());
  EXPECT_EQ(h.run("return await callOutcome('app_version', {})"),
            ok(Json{{"versionName", "0.1.8"}, {"versionCode", 1008}}));
  Json info = h.run("return await call('platform_info', {})");
  EXPECT_EQ(info["adbReady"], false);
  // An argument error of a command reaches the page as the plain text.
  EXPECT_EQ(h.run("return await callOutcome('secure_set', {})"),
            err("invalid args `value` for command `secure_set`: command secure_set missing required key value"));
}

TEST(WebView, RefusesWhatTheCapabilityDoesNotGrant) {
  WebHarness h;
  const std::pair<const char*, std::string> calls[] = {
      {"return await callOutcome('nope_command', {})", "Command nope_command not allowed by ACL"},
      {"return await callOutcome('Secure_get', {})", "Command Secure_get not allowed by ACL"},
      {"return await callOutcome('event_emit', {event: 'x', payload: 1})", "Command event_emit not allowed by ACL"},
      {"return await callOutcome('plugin:window|set_title', {title: 'x'})",
       "Command plugin:window|set_title not allowed by ACL"},
      {"return await sendOutcome(42)", "invalid message"},
      {"return await sendOutcome('{')", "invalid message"},
      // Past the nesting or the size limit: refused before anything is built.
      {"return await sendOutcome('['.repeat(100000) + ']'.repeat(100000))", "invalid message"},
      {"return await sendOutcome('{\"cmd\":\"app_version\",\"args\":{\"a\":' + '[{\"b\":'.repeat(50000) + "
       "'1' + '}]'.repeat(50000) + '}}')",
       "invalid message"},
      {"return await sendOutcome(JSON.stringify({cmd: 'app_version', args: {pad: 'x'.repeat(17 * 1024 * 1024)}}))",
       "invalid message"},
      // The whole text: a NUL neither cuts the message nor the refusal.
      {"return await sendOutcome(JSON.stringify({cmd: 'app_version'}) + '\\u0000junk')", "invalid message"},
      {"return await callOutcome('platform_info\\u0000x', {})", "Command platform_info\u0000x not allowed by ACL"s},
  };
  for (const auto& [script, refusal] : calls) {
    SCOPED_TRACE(script);
    EXPECT_EQ(h.run(script), err(refusal));
  }
  EXPECT_EQ(h.run("return (await callOutcome('app_version', {})).ok.versionName"), "0.1.8");
}

// Stub commands under real names: events from the pool thread, slow and fast answers.
Json emits_three(CommandContext& ctx) {
  for (int i = 0; i < 3; ++i) ctx.emit("device://connect-progress", Json{{"stage", i}});
  return "connected";
}
Json slow(CommandContext&) {
  std::this_thread::sleep_for(300ms);
  return "slow";
}
Json fast(CommandContext&) { return "fast"; }
const std::array<CommandEntry, 3> kStubs = {{
    {"device_wireless_connect", CommandMode::Async, emits_three},
    {"device_list", CommandMode::Async, slow},
    {"lan_scan", CommandMode::Async, fast},
}};

TEST(WebView, EventsArriveBeforeTheAnswerAndAnswersMayComeOutOfOrder) {
  WebHarness h(kStubs);
  Json order = h.run(R"(
    const order = [];
    window.__tarselEvents.deliver = (id, name, payload) => order.push([name, payload.stage]);
    const id = await call('event_listen', {event: 'device://connect-progress'});
    if (typeof id !== 'number') return 'no id';
    order.push(await call('device_wireless_connect', {}));
    return order;)");
  EXPECT_EQ(order, Json::parse(R"([["device://connect-progress",0],["device://connect-progress",1],)"
                               R"(["device://connect-progress",2],"connected"])"));
  Json both = h.run(R"(
    const done = [];
    await Promise.all([call('device_list', {}).then(v => done.push(v)), call('lan_scan', {}).then(v => done.push(v))]);
    return done;)");
  EXPECT_EQ(both, Json::parse(R"(["fast","slow"])"));
}

TEST(WebView, NothingReachesADestroyedView) {
  WebHarness h(kStubs);
  h.run("await call('event_listen', {event: 'device://connect-progress'}); call('device_list', {}); return 1");
  ASSERT_TRUE(h.bridge->attached());
  h.close_window();
  EXPECT_FALSE(h.bridge->attached());
  EXPECT_EQ(h.bridge->subscription_count(), 0u);
  // The slow answer and an event come after the view is gone.
  h.bridge->emit("device://connect-progress", Json{{"stage", 0}});
  h.pump(600ms);
}

TEST(WebView, APageWhoseProcessDiedIsLoadedAgain) {
  WebHarness h;
  h.run("window.before = 1; await call('event_listen', {event: 'provision://step'}); return 1");
  ASSERT_EQ(h.bridge->subscription_count(), 1u);
  h.expect_load();
  ASSERT_GT(h.kill_web_processes(), 0);
  ASSERT_TRUE(h.wait_loaded()) << "the page was not loaded again";
  ASSERT_TRUE(h.wait_until([&] { return h.run("return window.pageReady === true") == true; }));
  EXPECT_EQ(h.uri(), "tarsel://localhost/index.html");
  EXPECT_EQ(h.run("return window.before === undefined"), true);  // a new page, not the old one
  EXPECT_EQ(h.bridge->subscription_count(), 0u);                 // the dead page's listeners are gone
  EXPECT_EQ(h.run("return await callOutcome('app_version', {})"),
            ok(Json{{"versionName", "0.1.8"}, {"versionCode", 1008}}));
}

TEST(WebView, SubscriptionsDeliverUntilCancelledOrReloaded) {
  WebHarness h;
  Json id = h.run("return await call('event_listen', {event: 'provision://step'})");
  ASSERT_TRUE(id.is_number());
  h.bridge->emit("provision://step", Json{{"serial", "tv-1"}, {"step", "install"}});
  h.bridge->emit("workspace://action", Json{{"outcome", 1}});  // nobody listens
  h.run("return await call('app_version', {})");               // the FIFO delivers the event first
  Json received = h.run("return window.received");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]["id"], id);
  EXPECT_EQ(received[0]["name"], "provision://step");
  EXPECT_EQ(nlohmann::json(received[0]["payload"]), nlohmann::json::parse(R"({"serial":"tv-1","step":"install"})"));
  // The page sees the keys in the backend's order.
  EXPECT_EQ(h.run("return Object.keys(window.received[0].payload)"), Json::parse(R"(["serial","step"])"));

  // A payload with quotes and line separators arrives as data, not script.
  Json tricky = Json{{"text", "');\u2028</script>\"\\"}};
  h.bridge->emit("provision://step", tricky);
  h.run("return await call('app_version', {})");
  EXPECT_EQ(h.run("return window.received[1].payload"), tricky);

  EXPECT_EQ(h.run("return await call('event_unlisten', {event: 'provision://step', id: " + id.dump() + "})"), Json());
  h.bridge->emit("provision://step", Json{{"serial", "tv-2"}});
  h.run("return await call('app_version', {})");
  EXPECT_EQ(h.run("return window.received.length"), 2);

  EXPECT_EQ(h.run("return await callOutcome('event_listen', {event: 'bad name'})"),
            err("invalid args `event` for command `event_listen`: invalid value: string \"bad name\", expected an "
                "event name"));
  h.run("return await call('event_listen', {event: 'provision://step'})");
  EXPECT_EQ(h.bridge->subscription_count(), 1u);
  h.load("tarsel://localhost/index.html");
  EXPECT_EQ(h.bridge->subscription_count(), 0u);
}

TEST(WebView, PolicyRefusesForeignAndInlineScript) {
  WebHarness h;
  EXPECT_TRUE(h.run("return window.inlineRan === undefined && window.handlerRan === undefined").get<bool>());
  EXPECT_TRUE(h.run("return violations.some(v => v.startsWith('script-src'))").get<bool>());
  // Each probe answers whether it raised a violation of the named directive.
  const std::pair<const char*, bool> probes[] = {
      {"try { eval('1') } catch (e) {} return check('script-src')", true},
      {"try { await fetch('http://127.0.0.1:9/x') } catch (e) {} return check('connect-src')", true},
      {"try { await fetch('https://127.0.0.1:9/x') } catch (e) {} return check('connect-src')", false},
      {"await addScript('http://127.0.0.1:9/x.js'); return check('script-src')", true},
      {"await addStyle('http://127.0.0.1:9/x.css'); return check('style-src')", true},
      {"await loadImage('data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAj"
       "CB0C8AAAAASUVORK5CYII='); return check('img-src')",
       false},
  };
  const std::string prelude = R"(
    const before = violations.length;
    const settle = () => new Promise(r => setTimeout(r, 100));
    const check = async (d) => { await settle(); return violations.slice(before).some(v => v.startsWith(d)); };
    const addScript = (src) => new Promise(r => { const s = document.createElement('script');
      s.onload = s.onerror = r; s.src = src; document.head.appendChild(s); });
    const addStyle = (href) => new Promise(r => { const l = document.createElement('link'); l.rel = 'stylesheet';
      l.onload = l.onerror = r; l.href = href; document.head.appendChild(l); });
    const loadImage = (src) => new Promise(r => { const i = new Image(); i.onload = i.onerror = r; i.src = src; });
  )";
  for (const auto& [probe, violated] : probes) {
    SCOPED_TRACE(probe);
    EXPECT_EQ(h.run(prelude + probe), violated);
  }
  EXPECT_EQ(h.run("return await fetch('/index.html').then(r => r.headers.get('content-type'))"),
            "text/html; charset=utf-8");
  EXPECT_EQ(h.run("try { await fetch('/missing.js'); return 'found' } catch (e) { return 'missing' }"), "missing");
  for (const char* path : {"/index.html", "/assets/probe.js", "/assets/page.js"})
    EXPECT_NE(std::find(WebHarness::requests().begin(), WebHarness::requests().end(), path),
              WebHarness::requests().end())
        << path;
}

TEST(WebView, PageOfAnotherOriginIsRefusedEveryCommand) {
  WebHarness h;
  h.load_html("<html><body>elsewhere</body></html>", nullptr);
  ASSERT_EQ(h.uri(), "about:blank");
  EXPECT_EQ(h.run("try { await window.webkit.messageHandlers.tarsel.postMessage("
                  "JSON.stringify({cmd: 'secure_get', args: {}})); return 'resolved' }"
                  " catch (e) { return e.message }"),
            "\"Command secure_get not allowed by ACL\"");
}

TEST(WebView, NavigationStaysOnOurOrigin) {
  WebHarness h;
  EXPECT_EQ(h.run("return window.open('tarsel://localhost/frame.html') === null"), true);
  h.run("location.href = 'https://example.invalid/'");
  h.pump(300ms);
  EXPECT_EQ(h.uri(), "tarsel://localhost/index.html");
  EXPECT_NE(std::find(WebHarness::refused().begin(), WebHarness::refused().end(), "https://example.invalid/"),
            WebHarness::refused().end());
  EXPECT_EQ(h.run("return window.pageReady === true"), true);
}

TEST(WebView, ForeignSubframeNeverLoads) {
  // A loopback listener that would see the frame's request.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/frame";

  WebHarness h;
  // Neither our own page (its policy) nor a page without a policy may show it.
  h.run("const f = document.createElement('iframe'); f.src = " + js_string(url) + "; document.body.appendChild(f);");
  h.load_html("<html><body><iframe src='" + url + "'></iframe></body></html>", nullptr);
  h.pump(500ms);
  EXPECT_LT(accept(fd, nullptr, nullptr), 0) << "the frame's request reached the server";
  EXPECT_NE(std::find(WebHarness::refused().begin(), WebHarness::refused().end(), url), WebHarness::refused().end());
  close(fd);
}

}  // namespace
}  // namespace tarsel::testing
