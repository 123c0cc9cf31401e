#include "device/multicast/dns_message.h"

#include <map>

namespace tarsel::mdns {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_label(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// A cursor over an untrusted packet. Every read checks the bounds; a failed
// read leaves `ok` false and the message is dropped.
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

std::optional<TxtData> parse_txt(std::span<const std::uint8_t> rdata) {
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

bool read_record(Reader& r, DnsRecord& rec) {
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
    default:
      r.bytes(rdlen);
      break;
  }
  return r.ok && r.pos == end;
}

class Writer {
 public:
  std::vector<std::uint8_t> out;

  void u8(std::uint8_t v) { out.push_back(v); }
  void u16(std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  }
  void name(const DnsName& n) {
    for (std::size_t i = 0; i < n.labels.size(); ++i) {
      std::string suffix = suffix_key(n, i);
      auto it = offsets_.find(suffix);
      if (it != offsets_.end()) {
        u16(static_cast<std::uint16_t>(0xC000 | it->second));
        return;
      }
      if (out.size() < 0x3FFF) offsets_.emplace(std::move(suffix), out.size());
      const auto& label = n.labels[i];
      std::size_t len = std::min(label.size(), kMaxLabelBytes);
      u8(static_cast<std::uint8_t>(len));
      out.insert(out.end(), label.begin(), label.begin() + static_cast<std::ptrdiff_t>(len));
    }
    u8(0);
  }

 private:
  static std::string suffix_key(const DnsName& n, std::size_t from) {
    std::string k;
    for (std::size_t i = from; i < n.labels.size(); ++i) {
      // Length-prefixed, so labels holding dots cannot collide; exact
      // bytes, so every name keeps its letter case.
      k.push_back(static_cast<char>(n.labels[i].size()));
      k += n.labels[i];
    }
    return k;
  }
  std::map<std::string, std::size_t> offsets_;
};

void write_record(Writer& w, const DnsRecord& rec) {
  w.name(rec.name);
  w.u16(rec.type);
  w.u16(rec.rclass);
  w.u32(rec.ttl);
  std::size_t len_at = w.out.size();
  w.u16(0);
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, PtrData>) {
          w.name(d.target);
        } else if constexpr (std::is_same_v<T, SrvData>) {
          w.u16(d.priority);
          w.u16(d.weight);
          w.u16(d.port);
          w.name(d.target);
        } else if constexpr (std::is_same_v<T, TxtData>) {
          for (const auto& e : d.entries) {
            std::string s = e.key;
            if (e.value) s += "=" + *e.value;
            if (s.size() > 255) s.resize(255);
            w.u8(static_cast<std::uint8_t>(s.size()));
            w.out.insert(w.out.end(), s.begin(), s.end());
          }
          if (d.entries.empty()) w.u8(0);
        } else if constexpr (std::is_same_v<T, Ipv4> || std::is_same_v<T, Ipv6>) {
          w.out.insert(w.out.end(), d.begin(), d.end());
        }
      },
      rec.data);
  std::size_t rdlen = w.out.size() - len_at - 2;
  w.out[len_at] = static_cast<std::uint8_t>(rdlen >> 8);
  w.out[len_at + 1] = static_cast<std::uint8_t>(rdlen);
}

}  // namespace

std::string DnsName::text() const {
  if (labels.empty()) return ".";
  std::string s;
  for (const auto& l : labels) {
    s += l;
    s += '.';
  }
  return s;
}

bool DnsName::same_as(const DnsName& other) const {
  if (labels.size() != other.labels.size()) return false;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!same_label(labels[i], other.labels[i])) return false;
  }
  return true;
}

std::string DnsName::key() const {
  std::string k = text();
  for (char& c : k) c = ascii_lower(c);
  return k;
}

std::optional<DnsName> DnsName::from_text(std::string_view dotted) {
  DnsName n;
  if (dotted == "." || dotted.empty()) return n;
  if (dotted.back() == '.') dotted.remove_suffix(1);
  std::size_t wire = 1;
  while (true) {
    auto dot = dotted.find('.');
    auto label = dotted.substr(0, dot);
    if (label.empty() || label.size() > kMaxLabelBytes) return std::nullopt;
    wire += 1 + label.size();
    if (wire > kMaxNameBytes) return std::nullopt;
    n.labels.emplace_back(label);
    if (dot == std::string_view::npos) break;
    dotted.remove_prefix(dot + 1);
  }
  return n;
}

std::optional<DnsMessage> parse_dns_message(std::span<const std::uint8_t> packet) {
  if (packet.size() < 12 || packet.size() > kMaxPacketBytes) return std::nullopt;
  Reader r(packet);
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
  for (auto [count, section] : {std::pair{an, &m.answers}, std::pair{ns, &m.authorities}, std::pair{ar, &m.additionals}}) {
    section->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      DnsRecord rec;
      if (!read_record(r, rec)) return std::nullopt;
      section->push_back(std::move(rec));
    }
  }
  return m;
}

std::vector<std::uint8_t> encode_dns_message(const DnsMessage& m) {
  Writer w;
  w.u16(m.id);
  w.u16(m.flags);
  w.u16(static_cast<std::uint16_t>(m.questions.size()));
  w.u16(static_cast<std::uint16_t>(m.answers.size()));
  w.u16(static_cast<std::uint16_t>(m.authorities.size()));
  w.u16(static_cast<std::uint16_t>(m.additionals.size()));
  for (const auto& q : m.questions) {
    w.name(q.name);
    w.u16(q.type);
    w.u16(q.qclass);
  }
  for (const auto* section : {&m.answers, &m.authorities, &m.additionals}) {
    for (const auto& rec : *section) write_record(w, rec);
  }
  return std::move(w.out);
}

std::vector<std::uint8_t> encode_query(const std::vector<std::pair<DnsName, std::uint16_t>>& questions) {
  DnsMessage m;
  for (const auto& [name, type] : questions) {
    m.questions.push_back({name, type, static_cast<std::uint16_t>(kClassIn | kClassTopBit)});
  }
  return encode_dns_message(m);
}

}  // namespace tarsel::mdns
