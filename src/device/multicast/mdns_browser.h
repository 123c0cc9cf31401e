#pragma once
// A small multicast DNS service browser: one-shot queries (RFC 6762 §5.1)
// from an ephemeral port to 224.0.0.251:5353 on each chosen IPv4 interface,
// answers collected by a thread of the browser's own and turned into
// service events per browsed type.
//
//   auto browser = MdnsBrowser::start();            // nullptr when it cannot start
//   auto stream = browser->browse("_adb-tls-connect._tcp.local.");
//   BrowseEvent ev;
//   while (stream->next_until(deadline, ev) != BrowseStream::Next::closed) { ... }
//   browser->shutdown();
//
// Queries for a type go out at about 0, 1, 2 and 4 s after its browse began,
// then every 8 s; a service seen without its SRV record, or a host without
// addresses, gets a follow-up query (at most one a second).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device/multicast/dns_message.h"

namespace tarsel::mdns {

struct ServiceInfo {
  std::string full_name;     // "adb-X-Y._adb-tls-connect._tcp.local."
  std::string service_type;  // "_adb-tls-connect._tcp.local."
  std::string host;          // the SRV target
  std::uint16_t port = 0;
  std::vector<Ipv4> ipv4;
  std::vector<Ipv6> ipv6;
  std::vector<TxtEntry> txt;

  // The first TXT property whose key equals `key` (ASCII case-insensitive).
  const TxtEntry* txt_property(std::string_view key) const;
  bool operator==(const ServiceInfo&) const = default;
};

enum class BrowseEventKind : std::uint8_t {
  search_started,
  service_found,
  service_resolved,
  service_removed,
  search_stopped,
};

struct BrowseEvent {
  BrowseEventKind kind = BrowseEventKind::search_started;
  std::string full_name;  // found, resolved, removed
  ServiceInfo service;    // resolved only
};

// The events of one browsed type. Filled by the browser's thread, read by
// any one consumer; closed after search_stopped.
class BrowseStream {
 public:
  enum class Next { event, timeout, closed };

  // The next event, waiting until `deadline` at most.
  Next next_until(std::chrono::steady_clock::time_point deadline, BrowseEvent& out);
  // The next event without waiting (timeout: empty for now).
  Next try_next(BrowseEvent& out);

  void push(BrowseEvent ev);
  void close();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<BrowseEvent> queue_;
  bool closed_ = false;
};

class MdnsBrowser {
 public:
  // Starts the browser's thread with one socket on every up, multicast,
  // non-loopback IPv4 interface. Nothing (and `error` set) when the
  // interfaces cannot be listed or the thread cannot start.
  static std::unique_ptr<MdnsBrowser> start(std::string* error = nullptr);
  ~MdnsBrowser();
  MdnsBrowser(const MdnsBrowser&) = delete;
  MdnsBrowser& operator=(const MdnsBrowser&) = delete;

  // Stops using every interface.
  void disable_all_interfaces();
  // Uses the interface that has this IPv4 address; false when none has it
  // or its socket cannot be opened.
  bool enable_interface(const Ipv4& address);
  // The IPv4 addresses in use, in order.
  std::vector<Ipv4> interfaces() const;

  // Starts browsing a service type ("_x._tcp.local."). Nothing (and `error`
  // set) when the type is not a valid name or the browser was shut down.
  std::shared_ptr<BrowseStream> browse(std::string_view service_type, std::string* error = nullptr);

  // Ends the thread and closes every stream (after a search_stopped event).
  // Also done by the destructor.
  void shutdown();

  struct Impl;

 private:
  explicit MdnsBrowser(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarsel::mdns
