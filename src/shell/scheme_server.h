#pragma once
// Serves the embedded front end under tarsel://localhost from memory.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/asset_table.h"
#include "shell/origin.h"

namespace tarsel {

struct AssetResponse {
  std::string content_type;
  std::string body;
  std::string csp;  // set on HTML pages only
};

// What the scheme answers for a request URI; nothing for a miss (404).
std::optional<AssetResponse> serve_asset(const AssetTable& table, std::string_view uri);

// Registers the scheme (secure, CORS-enabled) on the context. Every request
// path is passed to on_request when it is set.
void register_asset_scheme(WebKitWebContext* context, const AssetTable& table,
                           std::function<void(const std::string&)> on_request = {});

}  // namespace tarsel
