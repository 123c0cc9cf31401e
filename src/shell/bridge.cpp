#include "shell/bridge.h"

namespace tarsel {

namespace {

// Calls the page's event module; the values travel as arguments, never as script text.
constexpr const char* kDeliverBody =
    "const t = window.__tarselEvents;\n"
    "if (t && typeof t.deliver === 'function') t.deliver(id, name, JSON.parse(payload));";

// One kept WebKit reply; the reply value is a JSON string of the context given.
class WebKitReply final : public BridgeReply {
 public:
  WebKitReply(WebKitScriptMessageReply* reply, JSCContext*& js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(js) {}
  ~WebKitReply() override { webkit_script_message_reply_unref(reply_); }
  WebKitReply(const WebKitReply&) = delete;
  WebKitReply& operator=(const WebKitReply&) = delete;

  void resolve(const std::string& reply_json) override {
    if (!js_) js_ = jsc_context_new();
    GBytes* bytes = g_bytes_new(reply_json.data(), reply_json.size());
    JSCValue* v = jsc_value_new_string_from_bytes(js_, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply_, v);
    g_object_unref(v);
  }
  // The engine carries an error message only up to its first NUL, so the
  // text travels as a JSON string, which the page's call module reads back.
  void reject(const std::string& message) override {
    webkit_script_message_reply_return_error_message(reply_, bridge_json_text(Json(message)).c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext*& js_;
};

}  // namespace

Bridge::Bridge(MainQueue& queue) : core_([&queue](std::function<void()> fn) { queue.post(std::move(fn)); }) {}

Bridge::~Bridge() { detach(); }

void Bridge::attach(WebKitWebView* view, std::string window_label) {
  detach();
  view_ = view;
  ucm_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)));
  core_.attach(*this, std::move(window_label));
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm_, kBridgeHandlerName, nullptr);
  g_signal_connect(ucm_, "script-message-with-reply-received::tarsel", G_CALLBACK(&Bridge::on_message), this);
  // A widget's "destroy" comes with every way it ends (its window closed,
  // its last reference dropped), before the view itself is gone.
  g_signal_connect(view_, "destroy", G_CALLBACK(&Bridge::on_view_destroyed), this);
}

void Bridge::on_view_destroyed(WebKitWebView*, gpointer self) { static_cast<Bridge*>(self)->detach(); }

void Bridge::detach() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(ucm_, this);
  webkit_user_content_manager_unregister_script_message_handler(ucm_, kBridgeHandlerName);
  g_object_unref(ucm_);
  ucm_ = nullptr;
  view_ = nullptr;
  core_.detach();
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  std::optional<std::string> message;
  if (jsc_value_is_string(value)) {
    // As bytes: the whole text, NULs included.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    message = data ? std::string(data, size) : std::string();
    if (bytes) g_bytes_unref(bytes);
  }
  bridge->core_.receive(message, std::make_unique<WebKitReply>(reply, bridge->js_));
  return TRUE;
}

std::string Bridge::uri() const {
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  return uri ? uri : "";
}

void Bridge::deliver(std::uint64_t id, const std::string& name, const std::string& payload_json) {
  if (!view_) return;
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert_value(&dict, "id", g_variant_new_double(static_cast<double>(id)));
  g_variant_dict_insert_value(&dict, "name", g_variant_new_string(name.c_str()));
  g_variant_dict_insert_value(&dict, "payload", g_variant_new_string(payload_json.c_str()));
  webkit_web_view_call_async_javascript_function(view_, kDeliverBody, -1, g_variant_dict_end(&dict), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

}  // namespace tarsel
