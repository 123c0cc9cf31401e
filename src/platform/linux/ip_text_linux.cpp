#include <arpa/inet.h>

#include "platform/ip_text.h"

namespace tarsel {

std::optional<std::string> canonical_ip_text(const std::string& host) {
  char buf[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1 && inet_ntop(AF_INET, &v4, buf, sizeof buf)) return std::string(buf);
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1 && inet_ntop(AF_INET6, &v6, buf, sizeof buf)) return std::string(buf);
  return std::nullopt;
}

}  // namespace tarsel
