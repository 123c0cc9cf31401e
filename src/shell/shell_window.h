#pragma once
// The one window "main": a GTK window holding the web view that shows the
// embedded front end, with the navigation lock and the bridge.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app_config.h"
#include "shell/asset_table.h"
#include "shell/bridge.h"

namespace tarsel {

struct WebOptions {
  const AssetTable* assets = nullptr;
  // Website data (local storage) and cache; ephemeral when either is empty.
  std::optional<std::filesystem::path> data_dir, cache_dir;
  bool developer_extras = false;
  std::function<void(const std::string&)> on_request;  // every asset request path
  std::function<void(const std::string&)> on_refused;  // every refused navigation URI
};

// How often a page whose web process died is loaded again: at most three
// times within a minute, so a page that kills its process at every load
// does not spin.
class PageRestarts {
 public:
  static constexpr std::size_t kMaxInWindow = 3;
  static constexpr std::chrono::seconds kWindow{60};
  bool allow(std::chrono::steady_clock::time_point now);

 private:
  std::vector<std::chrono::steady_clock::time_point> recent_;
};

// Creates the process's web context: our scheme, sandbox, website data folders.
WebKitWebContext* create_web_context(const WebOptions& options);

// True when the navigation to this URI may go ahead in the given frame.
bool navigation_allowed(std::string_view uri);

// Creates a web view with the navigation lock, the CORS allow-list and the
// bridge attached; it does not load anything yet.
WebKitWebView* create_web_view(WebKitWebContext* context, Bridge& bridge, const WindowConfig& window,
                               const WebOptions& options, bool controlled_by_automation = false);

// Creates the window from its configuration around the view and loads the page.
GtkWidget* create_main_window(GtkApplication* app, WebKitWebView* view, const WindowConfig& window);

}  // namespace tarsel
