#pragma once
// IPv4 multicast on each interface, for a browser that runs its own loop:
// the interfaces, one query socket per interface, a wake-up signal for the
// loop, and waiting until any of them can be read.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace tarsel {

struct MulticastInterface {
  std::array<std::uint8_t, 4> address{};
  unsigned index = 0;
};

// The IPv4 interfaces that are up, can multicast and are not loopback;
// nothing, with the system's words in `error`, when listing fails.
std::optional<std::vector<MulticastInterface>> list_multicast_interfaces(std::string& error);

struct ReceivedDatagram {
  std::array<std::uint8_t, 4> sender{};
  std::uint16_t sender_port = 0;
  std::size_t size = 0;
};

class MulticastSocket {
 public:
  // A non-blocking UDP socket on an ephemeral port of the interface's
  // address, sending its multicast through that interface (TTL 255);
  // nothing when the system refuses one.
  static std::optional<MulticastSocket> open(const MulticastInterface& iface);

  const MulticastInterface& iface() const { return iface_; }
  int descriptor() const { return fd_.get(); }
  // Sends one datagram; a failure is left unreported.
  void send(const std::array<std::uint8_t, 4>& group, std::uint16_t port, std::span<const std::uint8_t> bytes) const;
  // One queued datagram into `buf`; nothing when none is queued or
  // receiving failed.
  std::optional<ReceivedDatagram> receive(std::span<std::uint8_t> buf) const;

 private:
  MulticastSocket(const MulticastInterface& iface, UniqueFd fd) : iface_(iface), fd_(std::move(fd)) {}
  MulticastInterface iface_;
  UniqueFd fd_;
};

// A signal another thread raises to end a wait early.
class WakeSignal {
 public:
  // Nothing, with the system's words in `error`, when none can be had.
  static std::optional<WakeSignal> create(std::string& error);

  int descriptor() const { return fd_.get(); }
  void raise() const;
  // Takes back every raise so far.
  void clear() const;

 private:
  explicit WakeSignal(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// Waits at most `timeout` until any of `descriptors` can be read; one flag
// per descriptor, all false after the timeout or a failed wait.
std::vector<bool> wait_readable(std::span<const int> descriptors, std::chrono::milliseconds timeout);

}  // namespace tarsel
