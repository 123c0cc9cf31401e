#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/interfaces.h"

namespace tarsel {

std::optional<std::vector<InterfaceAddress>> list_interface_addresses() {
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::vector<InterfaceAddress> out;
  for (auto* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || !it->ifa_name) continue;
    int family = it->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    InterfaceAddress a;
    a.name = it->ifa_name;
    a.up = (it->ifa_flags & IFF_UP) != 0;
    a.ipv6 = family == AF_INET6;
    if (!a.ipv6) {
      auto* sin = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      std::memcpy(a.ipv4.data(), &sin->sin_addr.s_addr, 4);
    }
    out.push_back(std::move(a));
  }
  freeifaddrs(list);
  return out;
}

}  // namespace tarsel
