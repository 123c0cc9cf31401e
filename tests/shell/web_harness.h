#pragma once
// One real web view showing the test pages under tarsel://localhost, with the
// real bridge, and helpers that run page script and wait for its result.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/dispatcher.h"
#include "shell/asset_table.h"
#include "shell/bridge.h"
#include "shell/main_queue.h"
#include "support/test_app.h"

namespace tarsel::testing {

class WebHarness {
 public:
  // Shows the test pages (and waits for their script), or the given assets'
  // index.html (and waits for its load only).
  explicit WebHarness(std::span<const CommandEntry> table = command_table(), const AssetTable* assets = nullptr);
  ~WebHarness();

  // Loads a URI (or HTML with a base URI) and waits until the load finished.
  void load(const std::string& uri);
  void load_html(const std::string& html, const char* base_uri);
  // Runs an async function body in the page and answers its JSON result
  // ("error: ..." text when the script threw).
  Json run(const std::string& body);
  // Runs the main loop until pred holds or the time is up.
  bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10));
  void pump(std::chrono::milliseconds time);
  std::string uri() const;
  // Destroys the window and its view; the bridge and its queue stay.
  void close_window();
  // Kills the web processes this program started (the view's among them),
  // as a crash would, and answers how many.
  int kill_web_processes();
  // Forgets the last finished load, so that wait_loaded() waits for the next.
  void expect_load() { loaded_ = false; }
  bool wait_loaded() {
    return wait_until([this] { return loaded_; });
  }

  MainQueue* queue;
  Bridge* bridge;
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;

  static std::vector<std::string>& requests();  // asset paths the scheme served or missed
  static std::vector<std::string>& refused();   // navigations the view refused

 private:
  TempDir dir_;
  AppState* state_;
  TempFolders* folders_;
  Dispatcher* dispatcher_;
  bool loaded_ = false;
};

}  // namespace tarsel::testing
