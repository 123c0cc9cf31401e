#pragma once
// The program's start-up: process set-up, the shell builder (managed state,
// plugins, setup hook, command handler), the configuration built on a thread
// with an 8 MiB stack, the window, and the event loop.
#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "core/app_config.h"
#include "core/dispatcher.h"
#include "shell/asset_table.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace tarsel {

inline constexpr int kStartupFailureStatus = 101;

// Writes the panic report of the main thread and ends the process with 101.
[[noreturn]] void panic(const std::string& message);

// Descriptors 0/1/2 that are closed are reopened on /dev/null; a write into
// the closed pipe of a finished child fails with EPIPE instead of ending the
// process. The handler is a no-op, not SIG_IGN, so children start with the
// default disposition again after exec.
void prepare_process();

// WebKit's environment variables that open the page to other local
// processes (the remote inspector's servers, which need no password) or
// weaken the web process sandbox.
inline constexpr auto kWebKitDebuggingVariables = std::to_array<const char*>({
    "WEBKIT_INSPECTOR_SERVER",
    "WEBKIT_INSPECTOR_HTTP_SERVER",
    "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS",
    "WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX",
});

// Removes those variables from the environment (the web processes inherit
// it). The product does this first thing, before any thread or web context
// exists; a development build (TARSEL_DEV_BUILD) and the test-only
// automation build keep them.
void remove_webkit_debugging_variables();

// What the shell is built from, gathered in start-up order.
class ShellBuilder {
 public:
  template <class T>
  void manage(T& value) {
    if (!managed_.emplace(std::type_index(typeid(T)), &value).second)
      panic(std::string("state is already managed for type ") + typeid(T).name());
  }
  // A plugin: its name and its setup step. Names the shell keeps for itself
  // are refused.
  void plugin(std::string name, std::function<bool()> setup);
  void setup(std::function<bool()> hook) { setup_hook_ = std::move(hook); }
  void invoke_handler(Dispatcher* dispatcher) { dispatcher_ = dispatcher; }

  // Runs the plugins' setup steps, then the setup hook; false when one fails.
  bool run_setup() const;
  const std::vector<std::string>& plugin_names() const { return plugin_names_; }
  Dispatcher* dispatcher() const { return dispatcher_; }
  std::size_t managed_count() const { return managed_.size(); }

 private:
  std::map<std::type_index, void*> managed_;
  std::vector<std::string> plugin_names_;
  std::vector<std::function<bool()>> plugin_setups_;
  std::function<bool()> setup_hook_;
  Dispatcher* dispatcher_ = nullptr;
};

// Runs the configuration builder on a thread of its own with an 8 MiB stack
// and returns its result. A builder that throws ends the process with 101.
AppConfig build_config_on_thread(const std::function<AppConfig()>& builder);

// What a program built from these sources may set beyond the product's
// defaults (the demo executable does; the product passes none).
struct ShellExtras {
  std::span<const CommandEntry> commands = command_table();
  std::function<void(WebKitWebContext*)> on_web_context;  // once the context exists
};

// The whole program; never returns (the process ends with the loop's status,
// or with 101 when start-up fails).
[[noreturn]] void run_application(int argc, char** argv, const std::function<AppConfig()>& config_builder,
                                  const AssetTable& assets, const ShellExtras& extras = {});

}  // namespace tarsel
