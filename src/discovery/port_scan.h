#pragma once
// The subnet port scan: which hosts accept a TCP connection on port 5555
// (Android's network adb port). It only opens and closes connections.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "discovery/candidates.h"

namespace tarsel {

inline constexpr std::uint16_t kAdbPort = 5555;

// a.b.c.1 .. a.b.c.254 without the address itself; empty when the address
// is not private.
std::vector<Ipv4> lan_subnet_hosts(const Ipv4& address);

// The hosts that accepted, as dotted texts, in host-list order. At most
// `concurrency` (0 counts as 1) connections are pending at a time; each gets
// `timeout` from the moment it starts. Never fails.
std::vector<std::string> scan_hosts(const std::vector<Ipv4>& hosts, std::chrono::milliseconds timeout,
                                    std::size_t concurrency);

}  // namespace tarsel
