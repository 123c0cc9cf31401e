#pragma once
// The bridge between the page and the backend, apart from any web engine:
// it reads a call (`{"cmd": NAME, "args": {...}}` as JSON text), checks it
// once against the capabilities, answers the event commands itself, hands
// every other call to the dispatcher, keeps each call's reply handle until
// the answer comes back through the UI queue, and routes events to the
// page's subscriptions. Everything runs on the UI thread except emit(),
// which any thread may call. The web engine's side is BridgePage and
// BridgeReply (protocol: docs/bridge.md).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/dispatcher.h"
#include "core/event_sink.h"
#include "core/json.h"
#include "shell/bridge_message.h"

namespace tarsel {

// The way back to the page for one call; exactly one of the two is called.
class BridgeReply {
 public:
  virtual ~BridgeReply() = default;
  virtual void resolve(const std::string& reply_json) = 0;
  virtual void reject(const std::string& message) = 0;
};

// The page the bridge serves.
class BridgePage {
 public:
  virtual ~BridgePage() = default;
  // The address of the page the view shows now; empty when there is none.
  virtual std::string uri() const = 0;
  // Hands one event to the page's subscription `id`.
  virtual void deliver(std::uint64_t id, const std::string& name, const std::string& payload_json) = 0;
};

// Runs a piece of work on the UI thread, after what was posted before it.
using PostToUi = std::function<void(std::function<void()>)>;

inline constexpr const char* kInvalidMessage = "invalid message";

class BridgeCore final : public EventSink {
 public:
  explicit BridgeCore(PostToUi post) : post_(std::move(post)) {}
  BridgeCore(const BridgeCore&) = delete;
  BridgeCore& operator=(const BridgeCore&) = delete;

  // The dispatcher's AppHandle names this bridge as its event sink, so the
  // dispatcher is set after both exist.
  void set_dispatcher(Dispatcher* dispatcher) { dispatcher_ = dispatcher; }
  // The page, shown in the window with this label.
  void attach(BridgePage& page, std::string window_label);
  // The page is gone: it is never called again, its subscriptions end, and
  // answers still on their way are dropped (the engine answers those calls
  // itself, if anything is left to answer).
  void detach();

  // One message from the page: its text, or nothing when it was not a string.
  void receive(std::optional<std::string_view> message, std::unique_ptr<BridgeReply> reply);

  bool emit(std::string_view name, const Json& payload) override;

  // Drops every subscription (a page load starts).
  void drop_subscriptions() { subscriptions_.clear(); }
  std::size_t subscription_count() const { return subscriptions_.size(); }
  // Calls whose answer has not reached the page yet.
  std::size_t pending_count() const { return pending_.size(); }

 private:
  bool page_is_own() const;
  void handle_event_command(Invocation& inv);
  void finish(std::uint64_t call_id, const Answer& answer);
  void deliver(const std::string& name, const std::string& payload_json);

  PostToUi post_;
  Dispatcher* dispatcher_ = nullptr;
  BridgePage* page_ = nullptr;
  std::string window_label_;
  std::uint64_t next_call_ = 1;
  std::map<std::uint64_t, std::unique_ptr<BridgeReply>> pending_;  // call id -> kept reply
  std::uint64_t next_subscription_ = 1;
  std::map<std::uint64_t, std::string> subscriptions_;  // id -> event name
};

}  // namespace tarsel
