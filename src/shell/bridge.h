#pragma once
// The bridge between the page and the backend: the "tarsel" script message
// handler (with reply), the capability check on every call, and event
// delivery to the page's subscriptions. Lives on the GTK main thread; only
// emit() is called from other threads.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/dispatcher.h"
#include "core/event_sink.h"
#include "shell/main_queue.h"

namespace tarsel::shell {

inline constexpr const char* kBridgeHandlerName = "tarsel";

class Bridge final : public EventSink {
 public:
  explicit Bridge(MainQueue& queue) : queue_(queue) {}
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The dispatcher's AppHandle names this bridge as its event sink, so the
  // dispatcher is set after both exist.
  void set_dispatcher(Dispatcher* dispatcher) { dispatcher_ = dispatcher; }

  // Installs the message handler on the view's content manager; the view's
  // window carries the given label.
  void attach(WebKitWebView* view, std::string window_label);

  bool emit(std::string_view name, const Json& payload) override;

  // Drops every subscription (a page load starts).
  void drop_subscriptions() { subscriptions_.clear(); }
  std::size_t subscription_count() const { return subscriptions_.size(); }

 private:
  struct Pending {
    WebKitScriptMessageReply* reply;
  };
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(const std::string& text, WebKitScriptMessageReply* reply);
  void finish(std::uint64_t call_id, const Answer& answer);
  void handle_event_command(Invocation& inv);
  void deliver(const std::string& name, const std::string& payload_json);

  MainQueue& queue_;
  Dispatcher* dispatcher_ = nullptr;
  WebKitWebView* view_ = nullptr;
  JSCContext* js_ = nullptr;  // holds the reply values
  std::string window_label_;
  std::uint64_t next_call_ = 1;
  std::map<std::uint64_t, Pending> pending_;  // call id -> kept reply
  std::uint64_t next_subscription_ = 1;
  std::map<std::uint64_t, std::string> subscriptions_;  // id -> event name
};

}  // namespace tarsel::shell
