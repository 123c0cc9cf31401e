#pragma once
// Whether a TCP port accepts a connection: connect, then shut the
// connection down and close it at once.
#include <chrono>
#include <cstdint>
#include <string>

namespace tarsel {

// An IPv4 or IPv6 address literal ("10.0.0.5", "::1"), no host name.
bool is_ip_literal(const std::string& host);

// False for a host that is not an address literal, a refusal, or no
// answer within `timeout`.
bool tcp_port_accepts(const std::string& ip_literal, std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace tarsel
