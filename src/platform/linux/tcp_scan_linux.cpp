// The connect scan with non-blocking sockets and poll(2).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/tcp_scan.h"

namespace tarsel {

namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
  std::size_t index;
  int fd;
  Clock::time_point deadline;
};

// Starts a non-blocking connect. -1 when it failed at once; `connected`
// set when it completed at once.
int start_connect(const std::array<std::uint8_t, 4>& host, std::uint16_t port, bool& connected) {
  connected = false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  std::memcpy(&sa.sin_addr, host.data(), 4);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
    connected = true;
    return fd;
  }
  if (errno == EINPROGRESS) return fd;
  ::close(fd);
  return -1;
}

bool connect_succeeded(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

}  // namespace

std::vector<bool> tcp_hosts_accepting(const std::vector<std::array<std::uint8_t, 4>>& hosts, std::uint16_t port,
                                      std::chrono::milliseconds timeout, std::size_t concurrency) {
  const std::size_t limit = std::max<std::size_t>(concurrency, 1);
  std::vector<bool> accepted(hosts.size(), false);
  std::vector<Pending> pending;
  std::size_t next = 0;

  while (next < hosts.size() || !pending.empty()) {
    // Fill the free slots; a host's time-out starts only when it gets one.
    while (next < hosts.size() && pending.size() < limit) {
      std::size_t index = next++;
      bool connected = false;
      int fd = start_connect(hosts[index], port, connected);
      if (fd < 0) continue;
      if (connected) {
        accepted[index] = true;
        ::close(fd);
        continue;
      }
      pending.push_back({index, fd, Clock::now() + timeout});
    }
    if (pending.empty()) continue;

    auto now = Clock::now();
    auto earliest = std::min_element(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
                      return a.deadline < b.deadline;
                    })->deadline;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(earliest - now, Clock::duration::zero()));
    std::vector<pollfd> fds;
    fds.reserve(pending.size());
    for (const auto& p : pending) fds.push_back({p.fd, POLLOUT, 0});
    int n = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (n < 0 && errno != EINTR) {
      // Polling itself broke down: nothing more can be learnt from these.
      for (auto& p : pending) ::close(p.fd);
      pending.clear();
      continue;
    }
    now = Clock::now();
    std::vector<Pending> still;
    still.reserve(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const auto& p = pending[i];
      if (n > 0 && fds[i].revents != 0) {
        if ((fds[i].revents & POLLOUT) && connect_succeeded(p.fd)) accepted[p.index] = true;
        ::close(p.fd);
      } else if (now >= p.deadline) {
        ::close(p.fd);  // abandoned at its deadline
      } else {
        still.push_back(p);
      }
    }
    pending = std::move(still);
  }

  return accepted;
}

}  // namespace tarsel
