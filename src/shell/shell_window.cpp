#include "shell/shell_window.h"

#include <cstdio>

#include "shell/scheme_server.h"

namespace tarsel {

namespace {

struct ViewData {
  Bridge* bridge;
  std::function<void(const std::string&)> on_refused;
  PageRestarts restarts;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer user_data) {
  auto* data = static_cast<ViewData*>(user_data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default: show what was allowed
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  std::string target = uri ? uri : "";
  // No new windows, and no page or frame from anywhere but our own origin.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !navigation_allowed(target)) {
    if (data->on_refused) data->on_refused(target);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user_data) {
  auto* data = static_cast<ViewData*>(user_data);
  if (event == WEBKIT_LOAD_STARTED) data->bridge->drop_subscriptions();
}

// A page whose web process died leaves the window blank: the page is loaded
// again (the backend, its running jobs and the stored session live on in this
// process), unless it keeps dying right after each load.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer user_data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* data = static_cast<ViewData*>(user_data);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
  if (!data->restarts.allow(std::chrono::steady_clock::now())) {
    std::fprintf(stderr, "the page's web process %s again; not loading it again\n", why);
    return;
  }
  std::fprintf(stderr, "the page's web process %s; loading the page again\n", why);
  webkit_web_view_reload(view);
}

}  // namespace

bool PageRestarts::allow(std::chrono::steady_clock::time_point now) {
  std::erase_if(recent_, [now](auto at) { return now - at >= kWindow; });
  if (recent_.size() >= kMaxInWindow) return false;
  recent_.push_back(now);
  return true;
}

bool navigation_allowed(std::string_view uri) {
  return is_own_origin_uri(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

WebKitWebContext* create_web_context(const WebOptions& options) {
  WebKitWebsiteDataManager* data = nullptr;
  if (options.data_dir && options.cache_dir) {
    std::string d = options.data_dir->string(), c = options.cache_dir->string();
    data =
        webkit_website_data_manager_new("base-data-directory", d.c_str(), "base-cache-directory", c.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  register_asset_scheme(context, *options.assets, options.on_request);
  return context;
}

WebKitWebView* create_web_view(WebKitWebContext* context, Bridge& bridge, const WindowConfig& window,
                               const WebOptions& options, bool controlled_by_automation) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm,
                                            "is-controlled-by-automation", controlled_by_automation, nullptr));
  g_object_unref(ucm);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, options.developer_extras);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.developer_extras);

  // The page talks to the provisioning server like a native client: its
  // own HTTPS requests skip the CORS checks (the policy still limits them).
  const char* allow[] = {"https://*/*", nullptr};
  webkit_web_view_set_cors_allowlist(view, allow);

  auto* data = new ViewData{&bridge, options.on_refused, {}};
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), data,
      [](gpointer p, GClosure*) { delete static_cast<ViewData*>(p); }, GConnectFlags(0));
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), data);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), data);
  bridge.attach(view, window.label);
  return view;
}

GtkWidget* create_main_window(GtkApplication* app, WebKitWebView* view, const WindowConfig& window) {
  GtkWidget* win = app ? gtk_application_window_new(app) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(win), window.width, window.height);
  gtk_window_set_resizable(GTK_WINDOW(win), window.resizable);
  gtk_window_set_decorated(GTK_WINDOW(win), window.decorated);
  GdkGeometry geometry{};
  geometry.min_width = window.min_width;
  geometry.min_height = window.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(win), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(view), window.min_width, window.min_height);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  std::string uri = std::string(kOrigin) + "/" + window.content;
  webkit_web_view_load_uri(view, uri.c_str());
  if (window.visible) gtk_widget_show_all(win);
  if (window.focused) gtk_widget_grab_focus(GTK_WIDGET(view));
  return win;
}

}  // namespace tarsel
