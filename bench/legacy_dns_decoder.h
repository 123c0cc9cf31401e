#pragma once
// The multicast DNS decoder as it was before names moved into one inline
// buffer (a vector of strings per name), kept only so the benchmark can
// measure both in one run on the same machine. Not used by the program.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tarsel::bench::legacy_mdns {

inline constexpr std::uint16_t kTypeA = 1;
inline constexpr std::uint16_t kTypePtr = 12;
inline constexpr std::uint16_t kTypeTxt = 16;
inline constexpr std::uint16_t kTypeAaaa = 28;
inline constexpr std::uint16_t kTypeSrv = 33;
inline constexpr std::size_t kMaxNameBytes = 255;
inline constexpr std::size_t kMaxLabelBytes = 63;
inline constexpr std::size_t kMaxRecords = 512;
inline constexpr int kMaxPointerHops = 64;
inline constexpr std::size_t kMaxPacketBytes = 9000;

struct DnsName {
  std::vector<std::string> labels;
};
struct DnsQuestion {
  DnsName name;
  std::uint16_t type = kTypePtr;
  std::uint16_t qclass = 1;
};
struct TxtEntry {
  std::string key;
  std::optional<std::string> value;
};
struct PtrData {
  DnsName target;
};
struct SrvData {
  std::uint16_t priority = 0, weight = 0, port = 0;
  DnsName target;
};
struct TxtData {
  std::vector<TxtEntry> entries;
};
using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;
using RecordData = std::variant<std::monostate, PtrData, SrvData, TxtData, Ipv4, Ipv6>;
struct DnsRecord {
  DnsName name;
  std::uint16_t type = 0;
  std::uint16_t rclass = 1;
  std::uint32_t ttl = 0;
  RecordData data;
};
struct DnsMessage {
  std::uint16_t id = 0;
  std::uint16_t flags = 0;
  std::vector<DnsQuestion> questions;
  std::vector<DnsRecord> answers;
  std::vector<DnsRecord> authorities;
  std::vector<DnsRecord> additionals;
};

namespace detail {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> p) : p_(p) {}

  bool ok = true;
  std::size_t pos = 0;

  std::size_t size() const { return p_.size(); }
  std::size_t left() const { return pos <= p_.size() ? p_.size() - pos : 0; }

  std::uint8_t u8() {
    if (!ok || left() < 1) return fail();
    return p_[pos++];
  }
  std::uint16_t u16() {
    if (!ok || left() < 2) return fail();
    std::uint16_t v = static_cast<std::uint16_t>((p_[pos] << 8) | p_[pos + 1]);
    pos += 2;
    return v;
  }
  std::uint32_t u32() {
    std::uint32_t hi = u16();
    std::uint32_t lo = u16();
    return (hi << 16) | lo;
  }

  // A name at the cursor, following compression pointers. Each pointer must
  // point before the lowest offset read so far, so the walk always ends;
  // the hop cap and the 255-byte cap bound it further.
  DnsName name() {
    DnsName out;
    if (!ok) return out;
    std::size_t at = pos;
    std::size_t lowest = pos;
    std::optional<std::size_t> resume;
    std::size_t wire_bytes = 1;  // the root byte
    int hops = 0;
    for (;;) {
      if (at >= p_.size()) return fail_name();
      std::uint8_t len = p_[at];
      if (len == 0) {
        ++at;
        break;
      }
      if ((len & 0xC0) == 0xC0) {
        if (at + 1 >= p_.size()) return fail_name();
        std::size_t target = (static_cast<std::size_t>(len & 0x3F) << 8) | p_[at + 1];
        if (target >= lowest || ++hops > kMaxPointerHops) return fail_name();
        if (!resume) resume = at + 2;
        at = lowest = target;
        continue;
      }
      if ((len & 0xC0) != 0) return fail_name();  // the reserved label types
      if (len > kMaxLabelBytes || at + 1 + len > p_.size()) return fail_name();
      wire_bytes += 1 + len;
      if (wire_bytes > kMaxNameBytes) return fail_name();
      out.labels.emplace_back(reinterpret_cast<const char*>(p_.data() + at + 1), len);
      at += 1 + len;
    }
    pos = resume ? *resume : at;
    return out;
  }

  std::span<const std::uint8_t> bytes(std::size_t n) {
    if (!ok || left() < n) {
      fail();
      return {};
    }
    auto s = p_.subspan(pos, n);
    pos += n;
    return s;
  }

 private:
  std::uint8_t fail() {
    ok = false;
    return 0;
  }
  DnsName fail_name() {
    ok = false;
    return {};
  }
  std::span<const std::uint8_t> p_;
};

inline std::optional<TxtData> parse_txt(std::span<const std::uint8_t> rdata) {
  TxtData out;
  std::size_t i = 0;
  while (i < rdata.size()) {
    std::size_t len = rdata[i++];
    if (i + len > rdata.size()) return std::nullopt;
    if (len > 0) {
      std::string s(reinterpret_cast<const char*>(rdata.data() + i), len);
      auto eq = s.find('=');
      if (eq == std::string::npos) {
        out.entries.push_back({s, std::nullopt});
      } else {
        out.entries.push_back({s.substr(0, eq), s.substr(eq + 1)});
      }
    }
    i += len;
  }
  return out;
}

inline bool read_record(Reader& r, DnsRecord& rec) {
  rec.name = r.name();
  rec.type = r.u16();
  rec.rclass = r.u16();
  rec.ttl = r.u32();
  std::size_t rdlen = r.u16();
  if (!r.ok || r.left() < rdlen) return false;
  const std::size_t start = r.pos;
  const std::size_t end = start + rdlen;
  switch (rec.type) {
    case kTypePtr: {
      PtrData d{r.name()};
      if (!r.ok || r.pos != end) return false;
      rec.data = std::move(d);
      break;
    }
    case kTypeSrv: {
      SrvData d;
      d.priority = r.u16();
      d.weight = r.u16();
      d.port = r.u16();
      d.target = r.name();
      if (!r.ok || r.pos != end) return false;
      rec.data = std::move(d);
      break;
    }
    case kTypeTxt: {
      auto d = parse_txt(r.bytes(rdlen));
      if (!r.ok || !d) return false;
      rec.data = std::move(*d);
      break;
    }
    case kTypeA: {
      if (rdlen != 4) return false;
      Ipv4 a{};
      auto b = r.bytes(4);
      std::copy(b.begin(), b.end(), a.begin());
      rec.data = a;
      break;
    }
    case kTypeAaaa: {
      if (rdlen != 16) return false;
      Ipv6 a{};
      auto b = r.bytes(16);
      std::copy(b.begin(), b.end(), a.begin());
      rec.data = a;
      break;
    }
    default: r.bytes(rdlen); break;
  }
  return r.ok && r.pos == end;
}

}  // namespace detail

inline std::optional<DnsMessage> parse_dns_message(std::span<const std::uint8_t> packet) {
  if (packet.size() < 12 || packet.size() > kMaxPacketBytes) return std::nullopt;
  detail::Reader r(packet);
  DnsMessage m;
  m.id = r.u16();
  m.flags = r.u16();
  const std::size_t qd = r.u16(), an = r.u16(), ns = r.u16(), ar = r.u16();
  // A question takes at least 5 bytes and a record at least 11: counts the
  // packet cannot hold are refused before anything is allocated.
  if (qd + an + ns + ar > kMaxRecords || qd * 5 + (an + ns + ar) * 11 > r.left()) return std::nullopt;
  m.questions.reserve(qd);
  for (std::size_t i = 0; i < qd; ++i) {
    DnsQuestion q;
    q.name = r.name();
    q.type = r.u16();
    q.qclass = r.u16();
    if (!r.ok) return std::nullopt;
    m.questions.push_back(std::move(q));
  }
  for (auto [count, section] :
       {std::pair{an, &m.answers}, std::pair{ns, &m.authorities}, std::pair{ar, &m.additionals}}) {
    section->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      DnsRecord rec;
      if (!detail::read_record(r, rec)) return std::nullopt;
      section->push_back(std::move(rec));
    }
  }
  return m;
}

}  // namespace tarsel::bench::legacy_mdns
