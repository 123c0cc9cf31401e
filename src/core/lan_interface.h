#pragma once
// Picks the one interface treated as "the local network": a wired or Wi-Fi
// interface with a private IPv4 address, skipping loopback, virtual, tunnel,
// container and cellular interfaces.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/interfaces.h"

namespace tarsel {

struct LanInterface {
  std::string name;  // as the system reports it
  std::array<std::uint8_t, 4> ipv4{};
  std::string ip_text() const;
};

// 0 wired/Wi-Fi, 1 access point, 2 other usable; nothing when not usable.
std::optional<int> classify_lan_interface(const InterfaceAddress& candidate);

// The lowest class wins; on a tie the first listed. A name that is not
// UTF-8 anywhere in the list makes the whole choice empty.
std::optional<LanInterface> choose_lan_interface(const std::vector<InterfaceAddress>& candidates);

// Lists the system's interfaces afresh and chooses.
std::optional<LanInterface> select_lan_interface();

}  // namespace tarsel
