#pragma once
// DNS messages as multicast DNS uses them: encoding with name compression
// and a bounds-checked decoder for PTR, SRV, TXT, A and AAAA records.
//
// Everything received from the network is untrusted: the decoder checks
// every length, count and compression pointer against the packet, caps the
// number of records and pointer hops, keeps names within 255 bytes and
// labels within 63, and refuses the whole packet at the first fault.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarsel::mdns {

inline constexpr std::uint16_t kTypeA = 1;
inline constexpr std::uint16_t kTypePtr = 12;
inline constexpr std::uint16_t kTypeTxt = 16;
inline constexpr std::uint16_t kTypeAaaa = 28;
inline constexpr std::uint16_t kTypeSrv = 33;
inline constexpr std::uint16_t kTypeNsec = 47;
inline constexpr std::uint16_t kTypeAny = 255;
inline constexpr std::uint16_t kClassIn = 1;
// In a question: "answer me by unicast" (QU); in a record: cache flush.
inline constexpr std::uint16_t kClassTopBit = 0x8000;
inline constexpr std::uint16_t kFlagResponse = 0x8000;

inline constexpr std::size_t kMaxNameBytes = 255;  // wire form, root byte included
inline constexpr std::size_t kMaxLabelBytes = 63;
inline constexpr std::size_t kMaxRecords = 512;  // questions and records together
inline constexpr int kMaxPointerHops = 64;
inline constexpr std::size_t kMaxPacketBytes = 9000;

// A domain name as its labels (raw bytes), without the root, in wire form:
// each label as its length byte and its bytes. A name is at most 255 bytes
// on the wire, so it is kept inline in one fixed buffer: decoding, copying
// and comparing names allocate nothing, and suffixes are plain substrings.
class DnsName {
 public:
  // Not defaulted: value-initialising a name then leaves the unused bytes
  // alone instead of zeroing all of them.
  DnsName() {}
  DnsName(const DnsName& other) { *this = other; }
  DnsName& operator=(const DnsName& other) {
    if (this == &other) return *this;
    size_ = other.size_;
    std::memcpy(bytes_.data(), other.bytes_.data(), size_);
    return *this;
  }

  bool empty() const { return size_ == 0; }
  std::size_t label_count() const;
  // The labels in order; views into this name.
  std::vector<std::string_view> labels() const;
  // Length-prefixed labels, no root byte.
  std::string_view wire() const { return {bytes_.data(), size_}; }

  // "a.b.local." ("." for the root). Labels are joined unescaped.
  std::string text() const;
  // Same labels, ASCII letters compared without regard to case.
  bool same_as(const DnsName& other) const;
  // The text lower-cased (ASCII), a map key for same_as.
  std::string key() const;
  // Splits "a.b.local." (final dot optional); nothing when a label is empty
  // or too long, or the name too long.
  static std::optional<DnsName> from_text(std::string_view dotted);
  // Adds a label at the end; false (and the name unchanged) when the label
  // is empty or longer than 63 bytes, or the name would pass 255 bytes.
  bool append_label(std::string_view label);
  bool operator==(const DnsName& other) const { return wire() == other.wire(); }

 private:
  std::uint8_t size_ = 0;
  std::array<char, 254> bytes_;  // the first size_ bytes are the name
};

struct DnsQuestion {
  DnsName name;
  std::uint16_t type = kTypePtr;
  std::uint16_t qclass = kClassIn;
  bool operator==(const DnsQuestion&) const = default;
};

struct TxtEntry {
  std::string key;                   // the bytes before the first "="
  std::optional<std::string> value;  // the bytes after it; none without "="
  bool operator==(const TxtEntry&) const = default;
};

struct PtrData {
  DnsName target;
  bool operator==(const PtrData&) const = default;
};
struct SrvData {
  std::uint16_t priority = 0, weight = 0, port = 0;
  DnsName target;
  bool operator==(const SrvData&) const = default;
};
struct TxtData {
  std::vector<TxtEntry> entries;
  bool operator==(const TxtData&) const = default;
};
using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;

// Record data of the types we read; other types decode to monostate.
using RecordData = std::variant<std::monostate, PtrData, SrvData, TxtData, Ipv4, Ipv6>;

struct DnsRecord {
  DnsName name;
  std::uint16_t type = 0;
  std::uint16_t rclass = kClassIn;
  std::uint32_t ttl = 0;
  RecordData data;
  bool operator==(const DnsRecord&) const = default;
};

struct DnsMessage {
  std::uint16_t id = 0;
  std::uint16_t flags = 0;
  std::vector<DnsQuestion> questions;
  std::vector<DnsRecord> answers;
  std::vector<DnsRecord> authorities;
  std::vector<DnsRecord> additionals;

  bool is_response() const { return (flags & kFlagResponse) != 0; }
  bool operator==(const DnsMessage&) const = default;
};

// Decodes one packet; nothing when any part of it is malformed.
std::optional<DnsMessage> parse_dns_message(std::span<const std::uint8_t> packet);

// Encodes a message, compressing every name (also inside PTR and SRV data)
// against the names written before it. Record data of a type we do not
// read is written empty.
std::vector<std::uint8_t> encode_dns_message(const DnsMessage& message);

// A one-shot query: id 0, one question per (name, type), each asking for a
// unicast answer.
std::vector<std::uint8_t> encode_query(const std::vector<std::pair<DnsName, std::uint16_t>>& questions);

// The same questions as one-shot queries of at most `max_bytes` each (a
// question that alone is longer goes alone), in order; none for none.
std::vector<std::vector<std::uint8_t>> encode_queries(const std::vector<std::pair<DnsName, std::uint16_t>>& questions,
                                                      std::size_t max_bytes);

}  // namespace tarsel::mdns
