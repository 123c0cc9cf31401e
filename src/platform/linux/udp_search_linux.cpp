// The multicast search with one non-blocking socket and poll(2).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/udp_search.h"
#include "platform/unique_fd.h"

namespace tarsel {

void udp_multicast_search(const std::array<std::uint8_t, 4>& group_address, std::uint16_t port,
                          const std::vector<std::string>& requests, std::chrono::milliseconds window,
                          std::size_t buffer_size, const UdpReplyHandler& on_reply) {
  using Clock = std::chrono::steady_clock;
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return;

  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(port);
  std::memcpy(&group.sin_addr, group_address.data(), 4);
  for (const auto& req : requests)
    (void)::sendto(fd.get(), req.data(), req.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);

  const auto deadline = Clock::now() + window;
  std::vector<char> buf(buffer_size);
  for (;;) {
    auto now = Clock::now();
    if (now >= deadline) break;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd p{fd.get(), POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) continue;  // the loop head sees the deadline
    // Drain what is queued before polling again: a burst of replies should
    // not overflow the socket's buffer while we sleep in poll.
    bool failed = false;
    for (;;) {
      sockaddr_in from{};
      socklen_t from_len = sizeof from;
      ssize_t got = ::recvfrom(fd.get(), buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_len);
      if (got < 0) {
        failed = !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        break;
      }
      if (from.sin_family != AF_INET) continue;
      std::array<std::uint8_t, 4> sender{};
      std::memcpy(sender.data(), &from.sin_addr, 4);
      on_reply(sender, std::string_view(buf.data(), static_cast<std::size_t>(got)));
    }
    if (failed) break;
  }
}

}  // namespace tarsel
