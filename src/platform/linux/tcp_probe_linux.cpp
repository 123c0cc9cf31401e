#include "platform/tcp_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace tarsel {

namespace {

bool socket_address(const std::string& host, std::uint16_t port, sockaddr_storage& addr, socklen_t& len) {
  addr = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    len = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    len = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

}  // namespace

bool is_ip_literal(const std::string& host) {
  sockaddr_storage addr;
  socklen_t len;
  return socket_address(host, 0, addr, len);
}

bool tcp_port_accepts(const std::string& ip_literal, std::uint16_t port, std::chrono::milliseconds timeout) {
  sockaddr_storage addr;
  socklen_t len;
  if (!socket_address(ip_literal, port, addr, len)) return false;
  UniqueFd fd(::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return false;
  bool ok = false;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd.get(), POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) == 1) {
      int err = 0;
      socklen_t el = sizeof err;
      ok = ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &el) == 0 && err == 0;
    }
  }
  if (ok) ::shutdown(fd.get(), SHUT_RDWR);
  return ok;
}

}  // namespace tarsel
