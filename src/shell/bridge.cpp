#include "shell/bridge.h"

#include "core/args.h"
#include "core/capabilities.h"
#include "core/command_error.h"
#include "core/command_names.h"
#include "shell/scheme_server.h"

namespace tarsel::shell {

namespace {

std::string dump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Calls the page's event module; the values travel as arguments, never as script text.
constexpr const char* kDeliverBody =
    "const t = window.__tarselEvents;\n"
    "if (t && typeof t.deliver === 'function') t.deliver(id, name, JSON.parse(payload));";

}  // namespace

void Bridge::attach(WebKitWebView* view, std::string window_label) {
  view_ = view;
  window_label_ = std::move(window_label);
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kBridgeHandlerName, nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::tarsel", G_CALLBACK(&Bridge::on_message), this);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "invalid message");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  bridge->handle(message, reply);
  return TRUE;
}

void Bridge::handle(const std::string& text, WebKitScriptMessageReply* reply) {
  Json msg = Json::parse(text, nullptr, false);
  if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "invalid message");
    return;
  }
  Json args = msg.contains("args") && !msg["args"].is_null() ? msg["args"] : Json::object();

  std::uint64_t call_id = next_call_++;
  pending_.emplace(call_id, Pending{webkit_script_message_reply_ref(reply)});
  MainQueue* queue = &queue_;
  Responder responder([queue, this, call_id](Answer a) {
    queue->post([this, call_id, a = std::move(a)] { finish(call_id, a); });
  });
  Invocation inv{msg["cmd"].get<std::string>(), std::move(args), window_label_, std::move(responder)};

  // The origin is that of the page the view shows: our own pages only.
  const char* uri = webkit_web_view_get_uri(view_);
  bool own_origin = uri && is_own_origin_uri(uri);
  if (auto refusal = capability_refusal(inv.command, inv.window, own_origin)) {
    inv.responder.err(*refusal);
    return;
  }
  if (inv.command == kEventListenCommand || inv.command == kEventUnlistenCommand) {
    handle_event_command(inv);
    return;
  }
  if (!dispatcher_) {
    inv.responder.err("Command " + inv.command + " not found");
    return;
  }
  handle_invocation(*dispatcher_, std::move(inv), own_origin);
}

void Bridge::handle_event_command(Invocation& inv) {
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

void Bridge::finish(std::uint64_t call_id, const Answer& answer) {
  auto it = pending_.find(call_id);
  if (it == pending_.end()) return;
  WebKitScriptMessageReply* reply = it->second.reply;
  pending_.erase(it);
  if (answer.ok) {
    std::string text = dump(answer.value);
    if (!js_) js_ = jsc_context_new();
    JSCValue* v = jsc_value_new_string(js_, text.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  } else {
    webkit_script_message_reply_return_error_message(reply, answer.error_text().c_str());
  }
  webkit_script_message_reply_unref(reply);
}

bool Bridge::emit(std::string_view name, const Json& payload) {
  if (!is_valid_event_name(name)) return false;
  queue_.post([this, n = std::string(name), p = dump(payload)] { deliver(n, p); });
  return true;
}

void Bridge::deliver(const std::string& name, const std::string& payload_json) {
  if (!view_) return;
  const char* uri = webkit_web_view_get_uri(view_);
  if (!uri || !is_own_origin_uri(uri)) return;
  for (const auto& [id, event] : subscriptions_) {
    if (event != name) continue;
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert_value(&dict, "id", g_variant_new_double(static_cast<double>(id)));
    g_variant_dict_insert_value(&dict, "name", g_variant_new_string(name.c_str()));
    g_variant_dict_insert_value(&dict, "payload", g_variant_new_string(payload_json.c_str()));
    webkit_web_view_call_async_javascript_function(view_, kDeliverBody, -1, g_variant_dict_end(&dict), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace tarsel::shell
