#pragma once
// The demo server's TLS, as the demo executable trusts it: a folder holding
// the demo's certificate authority (ca.pem) and the server's certificate
// (server.pem), named by TARSEL_DEMO_TLS. Trusted for the host 127.0.0.1 only.
#include <filesystem>
#include <optional>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace tarsel::demo {

inline constexpr std::string_view kDemoHost = "127.0.0.1";

struct DemoTrust {
  std::optional<std::filesystem::path> ca_file, server_cert;

  // From TARSEL_DEMO_TLS; empty (trusting nothing extra) when it is unset.
  static DemoTrust from_environment();

  // The CA file to verify a download from `url` against: the demo CA when
  // the URL's host is exactly 127.0.0.1, else none (the system's store).
  std::optional<std::filesystem::path> ca_for(std::string_view url) const;

  // Lets the page's requests to 127.0.0.1 accept the server's certificate,
  // once it is checked to be issued by the demo CA for that address.
  void allow_in(WebKitWebContext* context) const;
};

}  // namespace tarsel::demo
