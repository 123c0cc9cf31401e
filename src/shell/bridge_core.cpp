#include "shell/bridge_core.h"

#include <vector>

#include "core/args.h"
#include "core/capabilities.h"
#include "core/command_error.h"
#include "core/command_names.h"
#include "shell/origin.h"

namespace tarsel {

void BridgeCore::attach(BridgePage& page, std::string window_label) {
  page_ = &page;
  window_label_ = std::move(window_label);
}

void BridgeCore::detach() {
  page_ = nullptr;
  subscriptions_.clear();
  pending_.clear();
}

bool BridgeCore::page_is_own() const { return page_ && is_own_origin_uri(page_->uri()); }

void BridgeCore::receive(std::optional<std::string_view> message, std::unique_ptr<BridgeReply> reply) {
  std::optional<BridgeCall> call = message ? parse_bridge_call(*message) : std::nullopt;
  if (!call) {
    reply->reject(kInvalidMessage);
    return;
  }
  // Every answer, refusals included, reaches the page through the UI queue,
  // behind the events its command emitted.
  std::uint64_t call_id = next_call_++;
  pending_.emplace(call_id, std::move(reply));
  Responder responder(
      [post = post_, this, call_id](Answer a) { post([this, call_id, a = std::move(a)] { finish(call_id, a); }); });
  Invocation inv{std::move(call->command), std::move(call->args), window_label_, std::move(responder)};

  // The origin is that of the page the view shows: our own pages only.
  if (auto allowed = capability_check(inv.command, inv.window, page_is_own()); !allowed) {
    inv.responder.err(allowed.reason());
    return;
  }
  if (inv.command == kEventListenCommand || inv.command == kEventUnlistenCommand) {
    handle_event_command(inv);
    return;
  }
  // dispatch() moves from the call only when it takes it (returns true).
  if (!dispatcher_ || !dispatcher_->dispatch(std::move(inv)))
    inv.responder.err("Command " + inv.command + " not found");  // NOLINT(bugprone-use-after-move)
}

void BridgeCore::handle_event_command(Invocation& inv) {
  CommandContext ctx(inv.command, inv.args, inv.window, AppHandle{});
  try {
    std::string event = command_arg_string(ctx, "event");
    if (!is_valid_event_name(event))
      throw CommandError("invalid args `event` for command `" + inv.command +
                         "`: " + invalid_value(Json(event), "an event name"));
    if (inv.command == kEventListenCommand) {
      std::uint64_t id = next_subscription_++;
      subscriptions_.emplace(id, event);
      inv.responder.ok(Json(id));
    } else {
      std::uint64_t id = command_arg_u64(ctx, "id");
      auto it = subscriptions_.find(id);
      if (it != subscriptions_.end() && it->second == event) subscriptions_.erase(it);
      inv.responder.ok(Json());
    }
  } catch (const CommandError& e) {
    inv.responder.err(e.text());
  }
}

void BridgeCore::finish(std::uint64_t call_id, const Answer& answer) {
  auto it = pending_.find(call_id);
  if (it == pending_.end()) return;
  std::unique_ptr<BridgeReply> reply = std::move(it->second);
  pending_.erase(it);
  if (answer.ok)
    reply->resolve(bridge_json_text(answer.value));
  else
    reply->reject(answer.error_text());
}

bool BridgeCore::emit(std::string_view name, const Json& payload) {
  if (!is_valid_event_name(name)) return false;
  post_([this, n = std::string(name), p = bridge_json_text(payload)] { deliver(n, p); });
  return true;
}

void BridgeCore::deliver(const std::string& name, const std::string& payload_json) {
  if (!page_is_own()) return;
  std::vector<std::uint64_t> ids;
  for (const auto& [id, event] : subscriptions_)
    if (event == name) ids.push_back(id);
  for (std::uint64_t id : ids) page_->deliver(id, name, payload_json);
}

}  // namespace tarsel
