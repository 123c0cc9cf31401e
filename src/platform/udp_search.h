#pragma once
// One round of a UDP multicast search: requests out, replies in for a while.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarsel {

using UdpReplyHandler = std::function<void(const std::array<std::uint8_t, 4>& sender, std::string_view datagram)>;

// Sends each request from one UDP socket on an ephemeral port of every
// interface to `group`:`port`, then hands every IPv4 datagram that arrives
// within `window` (at most `buffer_size` bytes of each) to `on_reply`.
// Does nothing when no socket can be had; stops early when receiving breaks
// down.
void udp_multicast_search(const std::array<std::uint8_t, 4>& group, std::uint16_t port,
                          const std::vector<std::string>& requests, std::chrono::milliseconds window,
                          std::size_t buffer_size, const UdpReplyHandler& on_reply);

}  // namespace tarsel
