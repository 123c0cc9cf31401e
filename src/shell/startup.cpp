#include "shell/startup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "app/secure_storage.h"
#include "core/app_folders.h"
#include "core/app_state.h"
#include "platform/os_error_message.h"
#include "shell/bridge.h"
#include "shell/main_queue.h"
#include "shell/shell_window.h"
#include "shell/single_instance.h"
#include "shell/window_icon.h"

namespace tarsel {

namespace {

constexpr std::size_t kConfigStackSize = 8 * 1024 * 1024;

void on_sigpipe(int) {}

void plugin_noop_reserved_check(const std::string& name) {
  static const char* reserved[] = {"core",      "app",  "event",   "image",  "menu",          "path",
                                   "resources", "tray", "webview", "window", "webview-window"};
  for (const char* r : reserved)
    if (name == r) throw std::invalid_argument("plugin name " + name + " is reserved by the shell");
}

struct ConfigJob {
  const std::function<AppConfig()>* builder;
  std::optional<AppConfig> result;
  std::string error;
  bool panicked = false;
};

void* config_thread(void* arg) {
  auto* job = static_cast<ConfigJob*>(arg);
  pthread_setname_np(pthread_self(), "generated-ctx");
  try {
    job->result = (*job->builder)();
  } catch (const std::exception& e) {
    job->panicked = true;
    job->error = e.what();
  } catch (...) {
    job->panicked = true;
    job->error = "unknown error";
  }
  if (job->panicked)
    std::fprintf(stderr, "thread 'generated-context' panicked at configuration builder:\n%s\n", job->error.c_str());
  return nullptr;
}

// Everything the running application holds; it lives until the process ends.
struct Running {
  AppConfig config;
  const AssetTable* assets = nullptr;
  ShellExtras extras;
  ShellBuilder builder;
  WebKitWebContext* context = nullptr;
  Bridge* bridge = nullptr;
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;
};

// Runs in the primary instance only.
void on_startup(GApplication* app, gpointer) {
  claim_single_instance(app_folders().data_dir());
  const char* accels[] = {"<Control>q", nullptr};
  gtk_application_set_accels_for_action(GTK_APPLICATION(app), "app.quit", accels);
}

// The view goes with its window.
void on_window_destroy(GtkWidget*, gpointer run) {
  static_cast<Running*>(run)->window = nullptr;
  static_cast<Running*>(run)->view = nullptr;
}

#ifdef TARSEL_WITH_AUTOMATION
// Test builds only: WebKitWebDriver drives the one window. The product is
// built without this (an automation session listens on a local port).
void on_view_close(WebKitWebView*, gpointer run) {
  if (auto* r = static_cast<Running*>(run); r->window) gtk_widget_destroy(r->window);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer run) {
  auto* r = static_cast<Running*>(run);
  return r->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer run) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "tarsel-installer");
  webkit_application_info_set_version(info, 0, 1, 8);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), run);
}
#endif

void on_activate(GtkApplication* app, gpointer user_data) {
  auto* run = static_cast<Running*>(user_data);
  if (run->window) {  // a second launch: show the window we have
    gtk_window_present(GTK_WINDOW(run->window));
    return;
  }
  // The page's first commands read the stored sign-in and the keyring's
  // self-test: both run now, while the web process starts, instead of on
  // this thread when the page asks.
  app_secure_storage().read_ahead();
  const WindowConfig& wc = run->config.windows.at(0);
  WebOptions options;
  options.assets = run->assets;
  options.data_dir = app_folders().data_dir();
  options.cache_dir = app_folders().cache_dir();
#ifdef TARSEL_DEV_BUILD
  options.developer_extras = true;
#endif
  bool automated = false;
#ifdef TARSEL_WITH_AUTOMATION
  automated = true;
#endif
  run->context = create_web_context(options);
  if (run->extras.on_web_context) run->extras.on_web_context(run->context);
#ifdef TARSEL_WITH_AUTOMATION
  webkit_web_context_set_automation_allowed(run->context, TRUE);
  g_signal_connect(run->context, "automation-started", G_CALLBACK(on_automation_started), run);
#endif
  WebKitWebView* view = create_web_view(run->context, *run->bridge, wc, options, automated);
  run->view = view;
#ifdef TARSEL_WITH_AUTOMATION
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), run);
#endif
  run->window = create_main_window(app, view, wc);
  g_signal_connect(run->window, "destroy", G_CALLBACK(on_window_destroy), run);
  if (!run->builder.run_setup()) panic("error while running Tarsel Installer: setup failed");
}

void on_quit(GSimpleAction*, GVariant*, gpointer app) { g_application_quit(G_APPLICATION(app)); }

}  // namespace

void panic(const std::string& message) {
  std::fprintf(stderr, "thread 'main' panicked:\n%s\n", message.c_str());
  std::fflush(stderr);
  std::fflush(stdout);
  _exit(kStartupFailureStatus);
}

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int nul = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (nul >= 0 && nul != fd) {
      dup2(nul, fd);
      close(nul);
    }
  }
  struct sigaction sa {};
  sa.sa_handler = on_sigpipe;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &sa, nullptr);
}

void remove_webkit_debugging_variables() {
  for (const char* name : kWebKitDebuggingVariables) unsetenv(name);
}

void ShellBuilder::plugin(std::string name, std::function<bool()> setup) {
  plugin_noop_reserved_check(name);
  if (std::find(plugin_names_.begin(), plugin_names_.end(), name) != plugin_names_.end())
    throw std::invalid_argument("plugin " + name + " is registered twice");
  plugin_names_.push_back(std::move(name));
  plugin_setups_.push_back(std::move(setup));
}

bool ShellBuilder::run_setup() const {
  for (const auto& s : plugin_setups_)
    if (s && !s()) return false;
  return !setup_hook_ || setup_hook_();
}

AppConfig build_config_on_thread(const std::function<AppConfig()>& builder) {
  ConfigJob job{&builder, std::nullopt, {}, false};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kConfigStackSize);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, config_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) panic("unable to create thread with 8MiB stack");
  rc = pthread_join(thread, nullptr);
  if (rc != 0) panic(std::string("failed to join the configuration thread: ") + os_error_message(rc));
  if (job.panicked || !job.result) {
    std::fprintf(stderr, "the generated configuration panicked during its creation\n");
    std::fflush(stderr);
    _exit(kStartupFailureStatus);
  }
  return std::move(*job.result);
}

void run_application(int argc, char** argv, const std::function<AppConfig()>& config_builder, const AssetTable& assets,
                     const ShellExtras& extras) {
  prepare_process();
#if !defined(TARSEL_DEV_BUILD) && !defined(TARSEL_WITH_AUTOMATION)
  // The automation build keeps them: WebKitWebDriver reaches it through
  // the inspector server it names in WEBKIT_INSPECTOR_SERVER.
  remove_webkit_debugging_variables();
#endif
  g_set_prgname("tarsel-installer");

  auto* run = new Running;  // never freed: the process ends with _exit
  run->assets = &assets;
  run->extras = extras;
  auto* state = new AppState;
  run->builder.manage(*state);
  for (const char* name : {"selfupdate", "multicast", "usbadb"}) run->builder.plugin(name, [] { return true; });
  run->builder.setup([] { return true; });

  auto* queue = new MainQueue;
  run->bridge = new Bridge(*queue);
  auto* dispatcher = new Dispatcher(AppHandle{state, run->bridge, &app_folders()}, run->extras.commands);
  run->bridge->set_dispatcher(dispatcher);
  run->builder.invoke_handler(dispatcher);

  run->config = build_config_on_thread(config_builder);
  if (run->config.windows.empty()) panic("error while running Tarsel Installer: no window configured");

  if (!gtk_init_check(&argc, &argv)) panic("error while running Tarsel Installer: cannot open the display");
  GdkPixbuf* icon = window_icon_pixbuf();
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);

  const std::string id(run->config.identifier);
  GtkApplication* app = gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GSimpleAction* quit = g_simple_action_new("quit", nullptr);
  g_signal_connect(quit, "activate", G_CALLBACK(on_quit), app);
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(quit));
  g_object_unref(quit);
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), nullptr);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), run);

  int status = g_application_run(G_APPLICATION(app), argc, argv);
  // Running commands are abandoned: no destructors run under live workers.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace tarsel
