#pragma once
// The bridge's WebKitGTK side: the "tarsel" script message handler (with
// reply) on the view's content manager, the kept WebKit replies, and event
// delivery into the page. What a call means lives in BridgeCore. Lives on
// the GTK main thread; only emit() is called from other threads. The view
// is watched, never owned: once it is destroyed the bridge forgets it, so
// a late answer or event never reaches it.
#include <webkit2/webkit2.h>

#include <string>

#include "core/dispatcher.h"
#include "core/event_sink.h"
#include "shell/bridge_core.h"
#include "shell/main_queue.h"

namespace tarsel {

inline constexpr const char* kBridgeHandlerName = "tarsel";

class Bridge final : public EventSink, private BridgePage {
 public:
  explicit Bridge(MainQueue& queue);
  ~Bridge() override;
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The dispatcher's AppHandle names this bridge as its event sink, so the
  // dispatcher is set after both exist.
  void set_dispatcher(Dispatcher* dispatcher) { core_.set_dispatcher(dispatcher); }

  // Installs the message handler on the view's content manager; the view's
  // window carries the given label.
  void attach(WebKitWebView* view, std::string window_label);
  // True while a view is attached and not destroyed.
  bool attached() const { return view_ != nullptr; }

  bool emit(std::string_view name, const Json& payload) override { return core_.emit(name, payload); }

  // Drops every subscription (a page load starts).
  void drop_subscriptions() { core_.drop_subscriptions(); }
  std::size_t subscription_count() const { return core_.subscription_count(); }

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static void on_view_destroyed(WebKitWebView*, gpointer self);
  void detach();
  std::string uri() const override;
  void deliver(std::uint64_t id, const std::string& name, const std::string& payload_json) override;

  BridgeCore core_;
  WebKitWebView* view_ = nullptr;            // nullptr once the view is destroyed
  WebKitUserContentManager* ucm_ = nullptr;  // the view's, cleared with it
  JSCContext* js_ = nullptr;                 // holds the reply values
};

}  // namespace tarsel
