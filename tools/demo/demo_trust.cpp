#include "demo_trust.h"

#include <curl/curl.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarsel::demo {

namespace {

std::string url_host(std::string_view url) {
  std::string host;
  CURLU* u = curl_url();
  const std::string text(url);
  char* part = nullptr;
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(u);
  return host;
}

}  // namespace

DemoTrust DemoTrust::from_environment() {
  DemoTrust trust;
  const char* dir = std::getenv("TARSEL_DEMO_TLS");
  if (!dir || !*dir) return trust;
  trust.ca_file = std::filesystem::path(dir) / "ca.pem";
  trust.server_cert = std::filesystem::path(dir) / "server.pem";
  return trust;
}

std::optional<std::filesystem::path> DemoTrust::ca_for(std::string_view url) const {
  if (ca_file && url_host(url) == kDemoHost) return ca_file;
  return std::nullopt;
}

void DemoTrust::allow_in(WebKitWebContext* context) const {
  if (!ca_file || !server_cert) return;
  GError* error = nullptr;
  GTlsCertificate* ca = g_tls_certificate_new_from_file(ca_file->c_str(), &error);
  GTlsCertificate* cert = ca ? g_tls_certificate_new_from_file(server_cert->c_str(), &error) : nullptr;
  if (!cert) {
    std::fprintf(stderr, "demo: cannot read the demo certificates: %s\n", error ? error->message : "?");
    g_clear_error(&error);
    if (ca) g_object_unref(ca);
    return;
  }
  GSocketConnectable* identity = g_network_address_new(std::string(kDemoHost).c_str(), 443);
  GTlsCertificateFlags flags = g_tls_certificate_verify(cert, identity, ca);
  if (flags == 0)
    webkit_web_context_allow_tls_certificate_for_host(context, cert, std::string(kDemoHost).c_str());
  else
    std::fprintf(stderr, "demo: the server certificate is not the demo CA's for %s (flags %d)\n",
                 std::string(kDemoHost).c_str(), static_cast<int>(flags));
  g_object_unref(identity);
  g_object_unref(cert);
  g_object_unref(ca);
}

}  // namespace tarsel::demo
