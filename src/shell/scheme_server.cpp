#include "shell/scheme_server.h"

#include <libsoup/soup.h>

#include <vector>

#include "core/app_config.h"

namespace tarsel {

std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view uri) {
  if (!is_own_origin_uri(uri)) return std::nullopt;
  std::string_view path = uri.substr(kOrigin.size());
  path = path.substr(0, path.find_first_of("?#"));
  auto body = table.lookup(path);
  if (!body) return std::nullopt;
  AssetResponse r;
  r.content_type = std::string(content_type_for(path));
  r.body = std::move(*body);
  if (r.content_type.rfind("text/html", 0) == 0) {
    std::vector<std::string> hashes(table.script_hashes().begin(), table.script_hashes().end());
    r.csp = page_content_security_policy(hashes);
  }
  return r;
}

namespace {

struct SchemeData {
  const AssetTable* table;
  std::function<void(const std::string&)> on_request;
};

void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* data = static_cast<SchemeData*>(user_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (data->on_request) data->on_request(webkit_uri_scheme_request_get_path(request));
  auto res = serve_asset(*data->table, uri ? uri : "");
  if (!res) {
    GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  auto* held = new std::string(std::move(res->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, held);
  gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The headers replace the content type set on the response, so they carry it too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", res->content_type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (!res->csp.empty()) soup_message_headers_append(headers, "Content-Security-Policy", res->csp.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetTable& table,
                           std::function<void(const std::string&)> on_request) {
  auto* data = new SchemeData{&table, std::move(on_request)};
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, data,
                                         [](gpointer p) { delete static_cast<SchemeData*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tarsel
