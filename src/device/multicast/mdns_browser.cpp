#include "device/multicast/mdns_browser.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "platform/multicast.h"

namespace tarsel::mdns {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint16_t kMdnsPort = 5353;
constexpr Ipv4 kMdnsGroup = {224, 0, 0, 251};
constexpr auto kPollStep = 50ms;
constexpr auto kFollowUpGap = 1s;
constexpr auto kFollowUpScanGap = 100ms;
// Answers are untrusted: a flood of made-up names must not grow the cache
// without bound, nor let one peer crowd out the others. Each sender address
// may introduce this many instances, and the cache holds at most this many;
// new names beyond either are ignored. Hosts and their records exist only
// for cached instances, so they are bounded too.
constexpr std::size_t kMaxNamesPerSender = 64;
constexpr std::size_t kMaxCachedNames = 4096;
// Follow-up questions go out in datagrams of at most this size, within any
// LAN's MTU.
constexpr std::size_t kMaxQueryBytes = 1400;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct AddressSet {
  std::vector<Ipv4> v4;
  std::vector<Ipv6> v6;
};

struct Browse {
  DnsName type;
  std::string type_text;
  std::string type_key;
  std::shared_ptr<BrowseStream> stream;
  Clock::time_point started;
  Clock::time_point next_query;
  int queries_sent = 0;
  std::set<std::string> found;                  // instance keys announced as found
  std::map<std::string, ServiceInfo> resolved;  // last resolved form per instance key
};

// A service instance some answer named, under a browsed type.
struct Instance {
  DnsName name;
  std::string type_key;
  Ipv4 sender{};  // the address whose answer introduced it
};

// What changed in one packet, so only that is published.
struct Changes {
  std::map<std::string, std::string> instances;  // instance key -> its type key
  std::set<std::string> hosts;
};

}  // namespace

const TxtEntry* ServiceInfo::txt_property(std::string_view key) const {
  for (const auto& e : txt) {
    if (e.key.size() != key.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i) same = ascii_lower(e.key[i]) == ascii_lower(key[i]);
    if (same) return &e;
  }
  return nullptr;
}

BrowseStream::Next BrowseStream::next_until(Clock::time_point deadline, BrowseEvent& out) {
  std::unique_lock lock(mu_);
  cv_.wait_until(lock, deadline, [&] { return !queue_.empty() || closed_; });
  if (!queue_.empty()) {
    out = std::move(queue_.front());
    queue_.pop_front();
    return Next::event;
  }
  return closed_ ? Next::closed : Next::timeout;
}

BrowseStream::Next BrowseStream::try_next(BrowseEvent& out) { return next_until(Clock::time_point::min(), out); }

void BrowseStream::push(BrowseEvent ev) {
  {
    std::lock_guard lock(mu_);
    if (closed_) return;
    queue_.push_back(std::move(ev));
  }
  cv_.notify_all();
}

void BrowseStream::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

struct MdnsBrowser::Impl {
  mutable std::mutex mu;
  std::vector<MulticastSocket> sockets;  // one per enabled interface
  std::vector<Browse> browses;
  bool stopping = false;
  WakeSignal wake_signal;
  std::thread thread;

  // What the answers taught us, keyed by lower-cased name text.
  std::map<std::string, Instance> instances;
  std::map<Ipv4, std::size_t> names_per_sender;
  std::map<std::string, SrvData> srv;                           // instance ->
  std::map<std::string, std::vector<TxtEntry>> txt;             // instance ->
  std::map<std::string, AddressSet> addresses;                  // host ->
  std::map<std::string, std::set<std::string>> host_instances;  // host -> instances whose SRV names it
  std::map<std::string, Clock::time_point> last_follow_up;      // instance or host ->
  Clock::time_point next_follow_up_scan{};

  explicit Impl(WakeSignal signal) : wake_signal(std::move(signal)) {}

  void wake() const { wake_signal.raise(); }

  void send_all(const std::vector<std::uint8_t>& packet) {
    for (const auto& s : sockets) s.send(kMdnsGroup, kMdnsPort, packet);
  }

  bool browsed(const std::string& type_key) const {
    return std::any_of(browses.begin(), browses.end(), [&](const Browse& b) { return b.type_key == type_key; });
  }

  // Under mu: sends the queries that are due.
  void send_due(Clock::time_point now) {
    for (auto& b : browses) {
      if (now < b.next_query) continue;
      send_all(encode_query({{b.type, kTypePtr}}));
      ++b.queries_sent;
      static constexpr std::chrono::milliseconds kGaps[] = {1000ms, 1000ms, 2000ms};
      auto gap = b.queries_sent <= 3 ? kGaps[b.queries_sent - 1] : std::chrono::milliseconds(8000);
      b.next_query = now + gap;
    }
    if (now < next_follow_up_scan) return;
    next_follow_up_scan = now + kFollowUpScanGap;
    // Follow-ups for instances without SRV and hosts without addresses.
    std::vector<std::pair<DnsName, std::uint16_t>> asks;
    auto due = [&](const std::string& key) {
      auto it = last_follow_up.find(key);
      if (it != last_follow_up.end() && now - it->second < kFollowUpGap) return false;
      last_follow_up[key] = now;
      return true;
    };
    for (const auto& [ikey, instance] : instances) {
      auto sit = srv.find(ikey);
      if (sit == srv.end()) {
        if (due(ikey)) {
          asks.emplace_back(instance.name, kTypeSrv);
          asks.emplace_back(instance.name, kTypeTxt);
        }
        continue;
      }
      std::string hkey = sit->second.target.key();
      auto ait = addresses.find(hkey);
      if ((ait == addresses.end() || (ait->second.v4.empty() && ait->second.v6.empty())) && due(hkey)) {
        asks.emplace_back(sit->second.target, kTypeA);
        asks.emplace_back(sit->second.target, kTypeAaaa);
      }
    }
    for (const auto& packet : encode_queries(asks, kMaxQueryBytes)) send_all(packet);
  }

  void link_host(const std::string& ikey, const SrvData* target) {
    if (auto old = srv.find(ikey); old != srv.end()) {
      auto hkey = old->second.target.key();
      if (auto h = host_instances.find(hkey); h != host_instances.end()) {
        h->second.erase(ikey);
        if (h->second.empty()) {
          host_instances.erase(h);
          addresses.erase(hkey);
          last_follow_up.erase(hkey);
        }
      }
      srv.erase(old);
    }
    if (target) {
      host_instances[target->target.key()].insert(ikey);
      srv[ikey] = *target;
    }
  }

  void forget_instance(const std::string& ikey) {
    auto it = instances.find(ikey);
    if (it == instances.end()) return;
    if (auto n = names_per_sender.find(it->second.sender); n != names_per_sender.end() && --n->second == 0) {
      names_per_sender.erase(n);
    }
    link_host(ikey, nullptr);
    txt.erase(ikey);
    last_follow_up.erase(ikey);
    instances.erase(it);
  }

  void learn_ptr(const DnsRecord& rec, const PtrData& p, const Ipv4& sender, Changes& changes) {
    std::string type_key = rec.name.key();
    if (!browsed(type_key)) return;
    std::string ikey = p.target.key();
    auto it = instances.find(ikey);
    if (rec.ttl == 0) {
      if (it == instances.end() || it->second.type_key != type_key) return;
      forget_instance(ikey);
      changes.instances[ikey] = type_key;
      return;
    }
    if (it != instances.end()) return;
    auto& introduced = names_per_sender[sender];
    if (introduced >= kMaxNamesPerSender || instances.size() >= kMaxCachedNames) {
      if (introduced == 0) names_per_sender.erase(sender);
      return;
    }
    ++introduced;
    instances.emplace(ikey, Instance{p.target, type_key, sender});
    changes.instances[ikey] = type_key;
  }

  void learn_instance_data(const DnsRecord& rec, Changes& changes) {
    std::string ikey = rec.name.key();
    auto it = instances.find(ikey);
    if (it == instances.end()) return;
    if (const auto* s = std::get_if<SrvData>(&rec.data)) {
      link_host(ikey, rec.ttl == 0 ? nullptr : s);
    } else if (const auto* t = std::get_if<TxtData>(&rec.data)) {
      txt[ikey] = t->entries;
    }
    changes.instances[ikey] = it->second.type_key;
  }

  template <typename Address>
  static void update(std::vector<Address>& v, const Address& a, std::uint32_t ttl) {
    if (ttl == 0) {
      std::erase(v, a);
    } else if (std::find(v.begin(), v.end(), a) == v.end() && v.size() < 16) {
      v.push_back(a);
    }
  }

  void learn_address(const DnsRecord& rec, Changes& changes) {
    std::string hkey = rec.name.key();
    if (!host_instances.count(hkey)) return;
    if (const auto* a = std::get_if<Ipv4>(&rec.data)) {
      update(addresses[hkey].v4, *a, rec.ttl);
    } else if (const auto* a6 = std::get_if<Ipv6>(&rec.data)) {
      update(addresses[hkey].v6, *a6, rec.ttl);
    }
    changes.hosts.insert(hkey);
  }

  // Under mu: the events of one instance for one browse, as its cached
  // records now stand.
  void publish_instance(Browse& b, const std::string& ikey) {
    auto iit = instances.find(ikey);
    if (iit == instances.end()) {
      if (b.found.erase(ikey) == 0) return;
      BrowseEvent ev{BrowseEventKind::service_removed, {}, {}};
      auto rit = b.resolved.find(ikey);
      ev.full_name = rit != b.resolved.end() ? rit->second.full_name : ikey;
      b.resolved.erase(ikey);
      b.stream->push(std::move(ev));
      return;
    }
    const auto& instance = iit->second.name;
    if (b.found.insert(ikey).second) b.stream->push({BrowseEventKind::service_found, instance.text(), {}});
    auto sit = srv.find(ikey);
    if (sit == srv.end()) return;
    ServiceInfo info;
    info.full_name = instance.text();
    info.service_type = b.type_text;
    info.host = sit->second.target.text();
    info.port = sit->second.port;
    if (auto ait = addresses.find(sit->second.target.key()); ait != addresses.end()) {
      info.ipv4 = ait->second.v4;
      info.ipv6 = ait->second.v6;
    }
    if (info.ipv4.empty() && info.ipv6.empty()) return;
    if (auto tit = txt.find(ikey); tit != txt.end()) info.txt = tit->second;
    auto rit = b.resolved.find(ikey);
    if (rit != b.resolved.end() && rit->second == info) return;
    b.resolved[ikey] = info;
    b.stream->push({BrowseEventKind::service_resolved, info.full_name, info});
  }

  // Under mu: events for what one packet changed, and nothing else.
  void publish(Changes& changes) {
    for (const auto& hkey : changes.hosts) {
      auto h = host_instances.find(hkey);
      if (h == host_instances.end()) continue;
      for (const auto& ikey : h->second) changes.instances.emplace(ikey, instances.at(ikey).type_key);
    }
    for (const auto& [ikey, type_key] : changes.instances) {
      for (auto& b : browses) {
        if (b.type_key == type_key) publish_instance(b, ikey);
      }
    }
  }

  // The instances first, then their SRV and TXT records, then the hosts'
  // addresses, so a packet that carries all of them in any order is taken
  // whole.
  void ingest(const DnsMessage& m, const Ipv4& sender) {
    if (!m.is_response()) return;
    const auto sections = {&m.answers, &m.authorities, &m.additionals};
    Changes changes;
    for (const auto* section : sections) {
      for (const auto& rec : *section) {
        if (const auto* p = std::get_if<PtrData>(&rec.data)) learn_ptr(rec, *p, sender, changes);
      }
    }
    for (const auto* section : sections) {
      for (const auto& rec : *section) {
        if (std::holds_alternative<SrvData>(rec.data) || std::holds_alternative<TxtData>(rec.data)) {
          learn_instance_data(rec, changes);
        }
      }
    }
    for (const auto* section : sections) {
      for (const auto& rec : *section) {
        if (std::holds_alternative<Ipv4>(rec.data) || std::holds_alternative<Ipv6>(rec.data)) {
          learn_address(rec, changes);
        }
      }
    }
    publish(changes);
  }

  void run() {
    std::vector<std::uint8_t> buf(kMaxPacketBytes);
    std::vector<int> fds;
    for (;;) {
      {
        std::lock_guard lock(mu);
        if (stopping) break;
        send_due(Clock::now());
        fds.clear();
        fds.push_back(wake_signal.descriptor());
        for (const auto& s : sockets) fds.push_back(s.descriptor());
      }
      const std::vector<bool> readable = wait_readable(fds, kPollStep);
      if (std::find(readable.begin(), readable.end(), true) == readable.end()) continue;
      std::lock_guard lock(mu);
      if (readable[0]) wake_signal.clear();
      // A socket closed while we waited is no longer among `sockets`.
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!readable[i]) continue;
        const MulticastSocket* socket = nullptr;
        for (const auto& s : sockets)
          if (s.descriptor() == fds[i]) socket = &s;
        if (!socket) continue;
        for (int k = 0; k < 64; ++k) {
          auto got = socket->receive(buf);
          if (!got) break;
          if (got->sender_port != kMdnsPort) continue;  // answers come from the responder port
          auto msg = parse_dns_message(std::span(buf.data(), got->size));
          if (msg) ingest(*msg, got->sender);
        }
      }
    }
    std::lock_guard lock(mu);
    for (auto& b : browses) {
      b.stream->push({BrowseEventKind::search_stopped, {}, {}});
      b.stream->close();
    }
  }
};

MdnsBrowser::MdnsBrowser(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<MdnsBrowser> MdnsBrowser::start(std::string* error) {
  auto set_error = [&](std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
  };
  std::string why;
  auto ifaces = list_multicast_interfaces(why);
  if (!ifaces) return set_error("cannot list interfaces: " + why);
  auto signal = WakeSignal::create(why);
  if (!signal) return set_error("eventfd: " + why);
  auto impl = std::make_unique<Impl>(std::move(*signal));
  for (const auto& li : *ifaces) {
    if (auto socket = MulticastSocket::open(li)) impl->sockets.push_back(std::move(*socket));
  }
  try {
    impl->thread = std::thread([p = impl.get()] { p->run(); });
  } catch (const std::system_error& e) {
    return set_error(e.what());
  }
  return std::unique_ptr<MdnsBrowser>(new MdnsBrowser(std::move(impl)));
}

MdnsBrowser::~MdnsBrowser() { shutdown(); }

void MdnsBrowser::disable_all_interfaces() {
  std::lock_guard lock(impl_->mu);
  impl_->sockets.clear();
  impl_->wake();
}

bool MdnsBrowser::enable_interface(const Ipv4& address) {
  std::string ignored;
  auto ifaces = list_multicast_interfaces(ignored);
  if (!ifaces) return false;
  auto it = std::find_if(ifaces->begin(), ifaces->end(), [&](const auto& li) { return li.address == address; });
  if (it == ifaces->end()) return false;
  std::lock_guard lock(impl_->mu);
  if (impl_->stopping) return false;
  for (const auto& s : impl_->sockets) {
    if (s.iface().address == address) return true;
  }
  auto socket = MulticastSocket::open(*it);
  if (!socket) return false;
  impl_->sockets.push_back(std::move(*socket));
  impl_->wake();
  return true;
}

std::vector<Ipv4> MdnsBrowser::interfaces() const {
  std::lock_guard lock(impl_->mu);
  std::vector<Ipv4> out;
  for (const auto& s : impl_->sockets) out.push_back(s.iface().address);
  return out;
}

std::shared_ptr<BrowseStream> MdnsBrowser::browse(std::string_view service_type, std::string* error) {
  auto type = DnsName::from_text(service_type);
  if (!type || type->empty()) {
    if (error) *error = "invalid service type";
    return nullptr;
  }
  auto stream = std::make_shared<BrowseStream>();
  std::lock_guard lock(impl_->mu);
  if (impl_->stopping) {
    if (error) *error = "browser shut down";
    return nullptr;
  }
  Browse b;
  b.type = *type;
  b.type_text = type->text();
  b.type_key = type->key();
  b.stream = stream;
  b.started = b.next_query = Clock::now();
  stream->push({BrowseEventKind::search_started, {}, {}});
  impl_->browses.push_back(std::move(b));
  // What is known of the type already (another browse of it) is told now.
  for (const auto& [ikey, instance] : impl_->instances) {
    if (instance.type_key == impl_->browses.back().type_key) impl_->publish_instance(impl_->browses.back(), ikey);
  }
  impl_->wake();
  return stream;
}

void MdnsBrowser::shutdown() {
  if (!impl_) return;
  {
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
    impl_->wake();
  }
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace tarsel::mdns
