#include "discovery/port_scan.h"

#include "platform/tcp_scan.h"

namespace tarsel {

std::vector<Ipv4> lan_subnet_hosts(const Ipv4& address) {
  std::vector<Ipv4> hosts;
  if (!is_private_ipv4(address)) return hosts;
  for (int last = 1; last <= 254; ++last) {
    if (last == address[3]) continue;
    hosts.push_back({address[0], address[1], address[2], static_cast<std::uint8_t>(last)});
  }
  return hosts;
}

std::vector<std::string> scan_hosts(const std::vector<Ipv4>& hosts, std::chrono::milliseconds timeout,
                                    std::size_t concurrency) {
  const std::vector<bool> accepted = tcp_hosts_accepting(hosts, kAdbPort, timeout, concurrency);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (accepted[i]) out.push_back(ipv4_text(hosts[i]));
  }
  return out;
}

}  // namespace tarsel
