// Multicast sockets, eventfd and poll(2) on Linux.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/multicast.h"
#include "platform/os_error_message.h"

namespace tarsel {

std::optional<std::vector<MulticastInterface>> list_multicast_interfaces(std::string& error) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    error = os_error_message(errno);
    return std::nullopt;
  }
  std::vector<MulticastInterface> out;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    if (!(it->ifa_flags & IFF_UP) || !(it->ifa_flags & IFF_MULTICAST) || (it->ifa_flags & IFF_LOOPBACK)) continue;
    MulticastInterface li;
    const auto* sin = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    std::memcpy(li.address.data(), &sin->sin_addr, 4);
    li.index = ::if_nametoindex(it->ifa_name);
    out.push_back(li);
  }
  ::freeifaddrs(list);
  return out;
}

std::optional<MulticastSocket> MulticastSocket::open(const MulticastInterface& iface) {
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return std::nullopt;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  std::memcpy(&local.sin_addr, iface.address.data(), 4);
  ip_mreqn mreq{};
  std::memcpy(&mreq.imr_address, iface.address.data(), 4);
  mreq.imr_ifindex = static_cast<int>(iface.index);
  int ttl = 255;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_IF, &mreq, sizeof mreq) != 0 ||
      ::setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
    return std::nullopt;
  return MulticastSocket(iface, std::move(fd));
}

void MulticastSocket::send(const std::array<std::uint8_t, 4>& group_address, std::uint16_t port,
                           std::span<const std::uint8_t> bytes) const {
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(port);
  std::memcpy(&group.sin_addr, group_address.data(), 4);
  ::sendto(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&group), sizeof group);
}

std::optional<ReceivedDatagram> MulticastSocket::receive(std::span<std::uint8_t> buf) const {
  sockaddr_in from{};
  socklen_t fl = sizeof from;
  ssize_t got = ::recvfrom(fd_.get(), buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fl);
  if (got < 0) return std::nullopt;
  ReceivedDatagram d;
  std::memcpy(d.sender.data(), &from.sin_addr, 4);
  d.sender_port = ntohs(from.sin_port);
  d.size = static_cast<std::size_t>(got);
  return d;
}

std::optional<WakeSignal> WakeSignal::create(std::string& error) {
  UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd) {
    error = os_error_message(errno);
    return std::nullopt;
  }
  return WakeSignal(std::move(fd));
}

void WakeSignal::raise() const {
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(fd_.get(), &one, sizeof one);
}

void WakeSignal::clear() const {
  std::uint64_t v;
  [[maybe_unused]] auto r = ::read(fd_.get(), &v, sizeof v);
}

std::vector<bool> wait_readable(std::span<const int> descriptors, std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  fds.reserve(descriptors.size());
  for (int fd : descriptors) fds.push_back({fd, POLLIN, 0});
  std::vector<bool> readable(descriptors.size(), false);
  int n = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  if (n <= 0) return readable;
  for (std::size_t i = 0; i < fds.size(); ++i) readable[i] = (fds[i].revents & POLLIN) != 0;
  return readable;
}

}  // namespace tarsel
