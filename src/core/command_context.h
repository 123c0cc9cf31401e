#pragma once
#include <string>
#include <string_view>

#include "core/app_state.h"
#include "core/event_sink.h"
#include "core/json.h"
#include "platform/folders.h"

namespace tarsel {

// The application handle: what a command may reach besides its arguments.
// A plain copyable value; a task may keep a copy and use it from any thread.
struct AppHandle {
  AppState* state = nullptr;
  EventSink* events = nullptr;
  const Folders* folders = nullptr;

  // Emits to every listening web view; delivery errors are ignored.
  void emit(std::string_view name, const Json& payload) const {
    if (events && is_valid_event_name(name)) events->emit(name, payload);
  }
};

// One invocation as a command sees it.
class CommandContext {
 public:
  CommandContext(std::string command, Json args, std::string window, AppHandle app)
      : command_(std::move(command)), args_(std::move(args)), window_(std::move(window)), app_(app) {}

  const std::string& command() const { return command_; }
  const Json& args() const { return args_; }
  const std::string& window() const { return window_; }
  AppHandle app() const { return app_; }
  AppState& state() const { return *app_.state; }
  const Folders& folders() const { return *app_.folders; }
  void emit(std::string_view name, const Json& payload) const { app_.emit(name, payload); }

 private:
  std::string command_;
  Json args_;
  std::string window_;
  AppHandle app_;
};

}  // namespace tarsel
