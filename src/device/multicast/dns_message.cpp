#include "device/multicast/dns_message.h"

#include <array>
#include <cstring>
#include <map>

namespace tarsel::mdns {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

  // The name at the cursor into `out`, following compression pointers. Each
  // pointer must point before the lowest offset read so far, so the walk
  // always ends; the hop cap and the 255-byte cap bound it further.
  void name(DnsName& out) {
    out = DnsName();
    if (!ok) return;
    std::size_t at = pos;
    std::size_t lowest = pos;
    std::optional<std::size_t> resume;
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
      if (at + 1 + len > p_.size()) return fail_name();
      if (!out.append_label({reinterpret_cast<const char*>(p_.data() + at + 1), len})) return fail_name();
      at += 1 + len;
    }
    pos = resume ? *resume : at;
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
  void fail_name() { ok = false; }
  std::span<const std::uint8_t> p_;
};

std::optional<TxtData> parse_txt(std::span<const std::uint8_t> rdata) {
  const std::string_view bytes(reinterpret_cast<const char*>(rdata.data()), rdata.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 1 + rdata[i]) {
    if (i + 1 + rdata[i] > bytes.size()) return std::nullopt;
    count += rdata[i] > 0 ? 1 : 0;
  }
  TxtData out;
  out.entries.reserve(count);
  for (std::size_t i = 0; i < bytes.size(); i += 1 + rdata[i]) {
    auto s = bytes.substr(i + 1, rdata[i]);
    if (s.empty()) continue;
    auto eq = s.find('=');
    if (eq == std::string_view::npos) {
      out.entries.push_back({std::string(s), std::nullopt});
    } else {
      out.entries.push_back({std::string(s.substr(0, eq)), std::string(s.substr(eq + 1))});
    }
  }
  return out;
}

bool read_record(Reader& r, DnsRecord& rec) {
  r.name(rec.name);
  rec.type = r.u16();
  rec.rclass = r.u16();
  rec.ttl = r.u32();
  std::size_t rdlen = r.u16();
  if (!r.ok || r.left() < rdlen) return false;
  const std::size_t start = r.pos;
  const std::size_t end = start + rdlen;
  switch (rec.type) {
    case kTypePtr: {
      r.name(rec.data.emplace<PtrData>().target);
      if (!r.ok || r.pos != end) return false;
      break;
    }
    case kTypeSrv: {
      auto& d = rec.data.emplace<SrvData>();
      d.priority = r.u16();
      d.weight = r.u16();
      d.port = r.u16();
      r.name(d.target);
      if (!r.ok || r.pos != end) return false;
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
    // A suffix of the name is a substring of its wire form: the map keys are
    // length-prefixed, so labels holding dots cannot collide, and exact
    // bytes, so every name keeps its letter case.
    const std::string_view wire = n.wire();
    for (std::size_t at = 0; at < wire.size();) {
      const auto suffix = wire.substr(at);
      if (auto it = offsets_.find(suffix); it != offsets_.end()) {
        u16(static_cast<std::uint16_t>(0xC000 | it->second));
        return;
      }
      if (out.size() < 0x3FFF) offsets_.emplace(std::string(suffix), out.size());
      const std::size_t label = 1 + static_cast<std::uint8_t>(wire[at]);
      out.insert(out.end(), wire.begin() + static_cast<std::ptrdiff_t>(at),
                 wire.begin() + static_cast<std::ptrdiff_t>(at + label));
      at += label;
    }
    u8(0);
  }

  // Drops everything written from `size` on, and the names it held.
  void truncate(std::size_t size) {
    out.resize(size);
    std::erase_if(offsets_, [&](const auto& entry) { return entry.second >= size; });
  }

 private:
  std::map<std::string, std::size_t, std::less<>> offsets_;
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

std::size_t DnsName::label_count() const {
  std::size_t n = 0;
  for (std::size_t at = 0; at < size_; at += 1 + static_cast<std::uint8_t>(bytes_[at])) ++n;
  return n;
}

std::vector<std::string_view> DnsName::labels() const {
  std::vector<std::string_view> out;
  const std::string_view all = wire();
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t len = static_cast<std::uint8_t>(all[at]);
    out.push_back(all.substr(at + 1, len));
    at += 1 + len;
  }
  return out;
}

std::string DnsName::text() const {
  if (empty()) return ".";
  // Each length byte becomes the dot after its label: the same size.
  std::string s(size_, '.');
  for (std::size_t at = 0; at < size_;) {
    const std::size_t len = static_cast<std::uint8_t>(bytes_[at]);
    std::memcpy(s.data() + at, bytes_.data() + at + 1, len);
    at += 1 + len;
  }
  return s;
}

bool DnsName::same_as(const DnsName& other) const {
  if (size_ != other.size_) return false;
  // Length bytes are below 64, so lower-casing leaves them alone.
  for (std::size_t i = 0; i < size_; ++i) {
    if (ascii_lower(bytes_[i]) != ascii_lower(other.bytes_[i])) return false;
  }
  return true;
}

std::string DnsName::key() const {
  std::string k = text();
  for (char& c : k) c = ascii_lower(c);
  return k;
}

bool DnsName::append_label(std::string_view label) {
  // The name's bytes so far, this label with its length byte, and the root.
  if (label.empty() || label.size() > kMaxLabelBytes || size_ + 1 + label.size() + 1 > kMaxNameBytes) return false;
  bytes_[size_] = static_cast<char>(label.size());
  std::memcpy(bytes_.data() + size_ + 1, label.data(), label.size());
  size_ = static_cast<std::uint8_t>(size_ + 1 + label.size());
  return true;
}

std::optional<DnsName> DnsName::from_text(std::string_view dotted) {
  DnsName n;
  if (dotted == "." || dotted.empty()) return n;
  if (dotted.back() == '.') dotted.remove_suffix(1);
  for (;;) {
    auto dot = dotted.find('.');
    if (!n.append_label(dotted.substr(0, dot))) return std::nullopt;
    if (dot == std::string_view::npos) return n;
    dotted.remove_prefix(dot + 1);
  }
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
    auto& q = m.questions.emplace_back();
    r.name(q.name);
    q.type = r.u16();
    q.qclass = r.u16();
    if (!r.ok) return std::nullopt;
  }
  for (auto [count, section] :
       {std::pair{an, &m.answers}, std::pair{ns, &m.authorities}, std::pair{ar, &m.additionals}}) {
    section->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (!read_record(r, section->emplace_back())) return std::nullopt;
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

std::vector<std::vector<std::uint8_t>> encode_queries(const std::vector<std::pair<DnsName, std::uint16_t>>& questions,
                                                      std::size_t max_bytes) {
  std::vector<std::vector<std::uint8_t>> packets;
  Writer w;
  std::size_t count = 0;
  auto start = [&] {
    w = Writer();
    for (int i = 0; i < 6; ++i) w.u16(0);  // id 0, no flags, counts set at the end
    count = 0;
  };
  auto finish = [&] {
    if (count == 0) return;
    w.out[4] = static_cast<std::uint8_t>(count >> 8);
    w.out[5] = static_cast<std::uint8_t>(count);
    packets.push_back(std::move(w.out));
  };
  auto write = [&](const DnsName& name, std::uint16_t type) {
    w.name(name);
    w.u16(type);
    w.u16(static_cast<std::uint16_t>(kClassIn | kClassTopBit));
  };
  start();
  for (const auto& [name, type] : questions) {
    const std::size_t mark = w.out.size();
    write(name, type);
    if (w.out.size() > max_bytes && count > 0) {
      w.truncate(mark);
      finish();
      start();
      write(name, type);
    }
    ++count;
  }
  finish();
  return packets;
}

}  // namespace tarsel::mdns
