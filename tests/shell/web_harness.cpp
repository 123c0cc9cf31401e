#include "shell/web_harness.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/app_config.h"
#include "shell/shell_window.h"

namespace tarsel {
const AssetTable& test_pages();
}

namespace tarsel::testing {

namespace {

// One web context per asset table, kept for the whole test run.
WebKitWebContext* shared_context(const AssetTable& assets) {
  static std::map<const AssetTable*, WebKitWebContext*> contexts;
  WebKitWebContext*& context = contexts[&assets];
  if (!context) {
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("no display for the web view tests");
    WebOptions options;
    options.assets = &assets;
    options.on_request = [](const std::string& path) { WebHarness::requests().push_back(path); };
    context = create_web_context(options);
  }
  return context;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
  if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
}

}  // namespace

std::vector<std::string>& WebHarness::requests() {
  static std::vector<std::string> v;
  return v;
}

std::vector<std::string>& WebHarness::refused() {
  static std::vector<std::string> v;
  return v;
}

WebHarness::WebHarness(std::span<const CommandEntry> table, const AssetTable* assets) {
  WebKitWebContext* context = shared_context(assets ? *assets : test_pages());
  requests().clear();
  refused().clear();
  // The bridge and its queue outlive the test: answers may still be queued.
  queue = new MainQueue;
  bridge = new Bridge(*queue);
  state_ = new AppState;
  folders_ = new TempFolders(dir_.path());
  dispatcher_ = new Dispatcher(AppHandle{state_, bridge, folders_}, table);
  bridge->set_dispatcher(dispatcher_);
  WebOptions options;
  options.on_refused = [](const std::string& uri) { WebHarness::refused().push_back(uri); };
  WindowConfig wc;
  view = create_web_view(context, *bridge, wc, options);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &loaded_);
  wc.content = "index.html";
  window = create_main_window(nullptr, view, wc);
  if (!wait_until([this] { return loaded_; })) throw std::runtime_error("the page did not load");
  if (!assets && !wait_until([this] { return run("return window.pageReady === true") == true; }))
    throw std::runtime_error("the test page's script did not run");
}

WebHarness::~WebHarness() {
  if (window) close_window();
  pump(std::chrono::milliseconds(20));
}

void WebHarness::close_window() {
  g_signal_handlers_disconnect_by_data(view, &loaded_);
  gtk_widget_destroy(window);
  window = nullptr;
  view = nullptr;
}

int WebHarness::kill_web_processes() {
  // Parent links of every process, then the web processes below this one
  // (the sandbox puts bwrap in between).
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> name;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string id = entry.path().filename();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    const pid_t pid = std::stoi(id);
    parent[pid] = ppid;
    name[pid] = line.substr(open + 1, close - open - 1);
  }
  const auto below_us = [&](pid_t pid) {
    for (int hops = 0; hops < 16 && pid > 1; ++hops) {
      auto it = parent.find(pid);
      if (it == parent.end()) return false;
      pid = it->second;
      if (pid == getpid()) return true;
    }
    return false;
  };
  int killed = 0;
  for (const auto& [pid, comm] : name) {
    if (comm.rfind("WebKitWebProces", 0) == 0 && below_us(pid) && kill(pid, SIGKILL) == 0) ++killed;
  }
  return killed;
}

void WebHarness::load(const std::string& uri) {
  loaded_ = false;
  webkit_web_view_load_uri(view, uri.c_str());
  if (!wait_until([this] { return loaded_; })) throw std::runtime_error("load did not finish: " + uri);
}

void WebHarness::load_html(const std::string& html, const char* base_uri) {
  loaded_ = false;
  webkit_web_view_load_html(view, html.c_str(), base_uri);
  if (!wait_until([this] { return loaded_; })) throw std::runtime_error("HTML load did not finish");
}

Json WebHarness::run(const std::string& body) {
  struct Result {
    bool done = false;
    Json value;
  } result;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer p) {
        auto* r = static_cast<Result*>(p);
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (!v) {
          r->value = std::string("error: ") + (err ? err->message : "?");
          if (err) g_error_free(err);
        } else {
          char* json = jsc_value_is_undefined(v) ? nullptr : jsc_value_to_json(v, 0);
          r->value = json ? Json::parse(json) : Json();
          g_free(json);
          g_object_unref(v);
        }
        r->done = true;
      },
      &result);
  if (!wait_until([&] { return result.done; })) throw std::runtime_error("script did not finish: " + body);
  return result.value;
}

bool WebHarness::wait_until(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void WebHarness::pump(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  wait_until([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::seconds(1));
}

std::string WebHarness::uri() const {
  const char* u = webkit_web_view_get_uri(view);
  return u ? u : "";
}

}  // namespace tarsel::testing
