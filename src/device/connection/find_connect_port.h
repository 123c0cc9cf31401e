#pragma once
// The search for a TV's wireless-debugging connect port: its
// "_adb-tls-connect._tcp.local." service found by multicast DNS, matched by
// the TV's IPv4 address or by the guid pairing reported.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/multicast/mdns_browser.h"

namespace tarsel {

inline constexpr std::string_view kAdbConnectServiceType = "_adb-tls-connect._tcp.local.";

struct ConnectPortSearch {
  std::chrono::milliseconds first_pass{7000};   // all interfaces
  std::chrono::milliseconds second_pass{5000};  // the chosen LAN interface, else all
  std::chrono::milliseconds event_wait{250};
};

// The full name up to the first "._adb-tls-connect.", or the whole name.
std::string_view connect_service_instance_name(std::string_view full_name);

// A resolved service matches when its port is not 0 and either its instance
// name equals the guid (ASCII case-insensitively) or one of its IPv4
// addresses is `ip`.
bool connect_service_matches(const mdns::ServiceInfo& service, const mdns::Ipv4& ip,
                             const std::optional<std::string>& guid);

// Up to two browse passes; the port of the first match, or nothing.
std::optional<std::uint16_t> find_connect_port(const mdns::Ipv4& ip, const std::optional<std::string>& guid,
                                               const ConnectPortSearch& search = {});

}  // namespace tarsel
