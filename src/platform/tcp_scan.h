#pragma once
// Which of many IPv4 hosts accept a TCP connection on one port: connects
// side by side, each closed as soon as it is judged.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarsel {

// One flag per host, in host-list order. At most `concurrency` (0 counts as
// 1) connections are pending at a time; each gets `timeout` from the moment
// it starts. Never fails: a host that could not be tried did not accept.
std::vector<bool> tcp_hosts_accepting(const std::vector<std::array<std::uint8_t, 4>>& hosts, std::uint16_t port,
                                      std::chrono::milliseconds timeout, std::size_t concurrency);

}  // namespace tarsel
