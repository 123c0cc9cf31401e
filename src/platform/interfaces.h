#pragma once
// The system's list of interface addresses, in the system's order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarsel {

struct InterfaceAddress {
  std::string name;  // raw bytes as the system reports them
  bool ipv6 = false;
  std::array<std::uint8_t, 4> ipv4{};  // when !ipv6
  bool up = true;
};

// IPv4 and IPv6 entries only; nothing when the listing fails.
std::optional<std::vector<InterfaceAddress>> list_interface_addresses();

}  // namespace tarsel
