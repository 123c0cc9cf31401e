// The DNS message codec over crafted packets: a reply captured from
// python3-zeroconf, every truncation of it, compression faults and counts
// no packet can hold.
#include <gtest/gtest.h>

#include <string>

#include "device/multicast/dns_message.h"

namespace tarsel::mdns {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// python3-zeroconf 0.47.3 answering a one-shot PTR query for
// _adb-tls-connect._tcp.local.: the question echoed, the PTR as the answer,
// SRV, TXT (empty), A and NSEC as additional records, names compressed.
const std::vector<std::uint8_t> kZeroconfReply = from_hex(
    "000084000001000100000004105f6164622d746c732d636f6e6e656374045f746370056c6f63616c00000c0001c00c000c00010000119400"
    "17146164622d53494d5456303030312d416243644566c00cc0390021000100000078001d000000009119146164622d53494d545630303031"
    "2d416243644566c022c03900100001000011940000c062002f000100001194000ac0620000000400000008c062000100010000007800040a"
    "4d0002");

DnsName name(std::string_view text) { return *DnsName::from_text(text); }

TEST(DnsMessage, ParsesTheCapturedZeroconfReply) {
  auto m = parse_dns_message(kZeroconfReply);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->is_response());
  ASSERT_EQ(m->questions.size(), 1u);
  EXPECT_EQ(m->questions[0].name.text(), "_adb-tls-connect._tcp.local.");
  ASSERT_EQ(m->answers.size(), 1u);
  EXPECT_EQ(std::get<PtrData>(m->answers[0].data).target.text(), "adb-SIMTV0001-AbCdEf._adb-tls-connect._tcp.local.");
  EXPECT_EQ(m->answers[0].ttl, 4500u);
  ASSERT_EQ(m->additionals.size(), 4u);
  const auto& srv = std::get<SrvData>(m->additionals[0].data);
  EXPECT_EQ(m->additionals[0].name.text(), "adb-SIMTV0001-AbCdEf._adb-tls-connect._tcp.local.");
  EXPECT_EQ(srv.port, 37145);
  EXPECT_EQ(srv.target.text(), "adb-SIMTV0001-AbCdEf.local.");
  EXPECT_TRUE(std::get<TxtData>(m->additionals[1].data).entries.empty());
  EXPECT_EQ(m->additionals[2].type, kTypeNsec);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(m->additionals[2].data));
  EXPECT_EQ(m->additionals[3].name.text(), "adb-SIMTV0001-AbCdEf.local.");
  EXPECT_EQ(std::get<Ipv4>(m->additionals[3].data), (Ipv4{10, 77, 0, 2}));
}

TEST(DnsMessage, EveryTruncationAndEveryOverlongCountIsDropped) {
  for (std::size_t n = 0; n < kZeroconfReply.size(); ++n) {
    EXPECT_FALSE(parse_dns_message(std::span(kZeroconfReply.data(), n))) << n << " bytes";
  }
  // Raising any count claims a record the packet does not hold.
  for (std::size_t at : {5u, 7u, 9u, 11u}) {
    auto p = kZeroconfReply;
    p[at] += 1;
    EXPECT_FALSE(parse_dns_message(p)) << "count at " << at;
    p[at - 1] = 0xFF;
    p[at] = 0xFF;
    EXPECT_FALSE(parse_dns_message(p)) << "count 65535 at " << at;
  }
}

// A header with the given counts, then `body`.
std::vector<std::uint8_t> packet(int qd, int an, std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> p = {0, 0, 0x84, 0, 0, static_cast<std::uint8_t>(qd), 0, static_cast<std::uint8_t>(an),
                                 0, 0, 0,    0};
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

TEST(DnsMessage, MalformedNamesAndRecordDataAreDropped) {
  std::vector<std::uint8_t> long_label = {64};
  long_label.insert(long_label.end(), 64, 'a');
  long_label.insert(long_label.end(), {0, 0, 12, 0, 1});
  // 128 labels of one byte each: 257 bytes in wire form.
  std::vector<std::uint8_t> long_name;
  for (int i = 0; i < 128; ++i) long_name.insert(long_name.end(), {1, 'x'});
  long_name.insert(long_name.end(), {0, 0, 12, 0, 1});
  // Five questions, each a 61-byte label in front of a pointer to the one
  // before: the fifth name is 306 bytes long.
  std::vector<std::uint8_t> chained;
  std::size_t prev = 0;
  for (int i = 0; i < 5; ++i) {
    std::size_t at = 12 + chained.size();
    chained.push_back(60);
    chained.insert(chained.end(), 60, static_cast<std::uint8_t>('v' + i));
    if (i == 0) {
      chained.push_back(0);
    } else {
      chained.insert(chained.end(), {static_cast<std::uint8_t>(0xC0 | (prev >> 8)), static_cast<std::uint8_t>(prev)});
    }
    chained.insert(chained.end(), {0, 12, 0, 1});
    prev = at;
  }
  auto four = chained;
  four.resize(chained.size() - 67);

  const struct {
    const char* what;
    std::vector<std::uint8_t> p;
  } cases[] = {
      {"pointer to itself", packet(1, 0, {0xC0, 12, 0, 12, 0, 1})},
      {"pointer forward", packet(1, 0, {0xC0, 14, 0, 0, 12, 0, 1})},
      {"pointers to each other", packet(1, 0, {1, 'a', 0xC0, 16, 0, 12, 0, 1, 1, 'b', 0xC0, 12})},
      {"label that runs into its own pointer", packet(1, 0, {1, 'a', 0xC0, 12, 0, 12, 0, 1})},
      {"pointer past the end", packet(1, 0, {0xFF, 0xFF, 0, 12, 0, 1})},
      {"pointer cut in half", packet(1, 0, {1, 'a', 0xC0})},
      {"reserved label type 0x40", packet(1, 0, {0x41, 'a', 0, 0, 12, 0, 1})},
      {"reserved label type 0x80", packet(1, 0, {0x81, 'a', 0, 0, 12, 0, 1})},
      {"label of 64 bytes", packet(1, 0, long_label)},
      {"name of 257 bytes", packet(1, 0, long_name)},
      {"name over 255 bytes through pointers", packet(5, 0, chained)},
      {"label past the end", packet(1, 0, {9, 'a', 'b'})},
      {"A of 5 bytes", packet(0, 1, {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5})},
      {"AAAA of 4 bytes", packet(0, 1, {0, 0, 28, 0, 1, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4})},
      {"SRV with a byte after its target", packet(0, 1, {0, 0, 33, 0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 1, 0, 9})},
      {"PTR whose name runs past its data", packet(0, 1, {0, 0, 12, 0, 1, 0, 0, 0, 0, 0, 2, 1, 'a', 0})},
      {"TXT string longer than its data", packet(0, 1, {0, 0, 16, 0, 1, 0, 0, 0, 0, 0, 2, 5, 'a'})},
      {"data length past the end", packet(0, 1, {0, 0, 99, 0, 1, 0, 0, 0, 0, 0, 9, 1})},
      {"more than the record cap", [] {
         std::vector<std::uint8_t> p = {0, 0, 0x84, 0, 0x02, 0x01, 0, 0, 0, 0, 0, 0};
         for (int i = 0; i < 513; ++i) p.insert(p.end(), {0, 0, 1, 0, 1});
         return p;
       }()},
  };
  for (const auto& c : cases) EXPECT_FALSE(parse_dns_message(c.p)) << c.what;

  // The same shapes done right parse: a backward pointer after a label.
  auto ok = parse_dns_message(packet(2, 0, {1, 'a', 0, 0, 12, 0, 1, 1, 'b', 0xC0, 12, 0, 12, 0, 1}));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->questions[1].name.text(), "b.a.");
  // Unknown types are skipped over; four chained names (the longest 245 bytes) are fine.
  EXPECT_TRUE(parse_dns_message(packet(0, 1, {0, 0, 99, 0, 1, 0, 0, 0, 0, 0, 1, 7})));
  auto chain = parse_dns_message(packet(4, 0, four));
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->questions[3].name.label_count(), 4u);
}

TEST(DnsMessage, TxtEntriesKeepKeysValuesAndBareFlags) {
  auto p = packet(0, 1, {0,   0,   16, 0, 1,   0,   0,   0,   0, 0,   25,  4,   'm', 'd', '=', 'X',  3,   'f',
                         'n', '=', 0,  4, 'f', 'l', 'a', 'g', 5, 'a', '=', 'b', '=', 'c', 3,   0xFF, '=', 0xFE});
  auto m = parse_dns_message(p);
  ASSERT_TRUE(m);
  const auto& e = std::get<TxtData>(m->answers[0].data).entries;
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0], (TxtEntry{"md", "X"}));
  EXPECT_EQ(e[1], (TxtEntry{"fn", ""}));
  EXPECT_EQ(e[2], (TxtEntry{"flag", std::nullopt}));
  EXPECT_EQ(e[3], (TxtEntry{"a", "b=c"}));
  EXPECT_EQ(e[4], (TxtEntry{"\xFF", "\xFE"}));
}

TEST(DnsMessage, QueryIsWrittenAsResponderExpectsIt) {
  // One PTR question asking for a unicast answer, id 0, no flags.
  auto q = encode_query({{name("_adb-tls-connect._tcp.local."), kTypePtr}});
  EXPECT_EQ(q, from_hex("000000000001000000000000105f6164622d746c732d636f6e6e656374045f746370056c6f63616c00000c8001"));
  // A second question for a name sharing the suffix is compressed.
  auto q2 = encode_query({{name("a._tcp.local."), kTypeSrv}, {name("b._tcp.local."), kTypeTxt}});
  EXPECT_EQ(q2.size(), 12u + (1 + 1 + 5 + 6 + 1 + 4) + (2 + 2 + 4));
}

TEST(DnsMessage, ManyQuestionsAreSplitIntoDatagramsOfBoundedSize) {
  // 1,000 pending instances of random-looking names, SRV and TXT each.
  std::vector<std::pair<DnsName, std::uint16_t>> asks;
  for (int i = 0; i < 1000; ++i) {
    auto inst = name("forged-" + std::to_string(i * 7919) + "-abcdefghijklmnop._googlecast._tcp.local.");
    asks.emplace_back(inst, kTypeSrv);
    asks.emplace_back(inst, kTypeTxt);
  }
  auto packets = encode_queries(asks, 1400);
  ASSERT_GT(packets.size(), 1u);
  std::vector<std::pair<std::string, std::uint16_t>> asked;
  for (const auto& p : packets) {
    EXPECT_LE(p.size(), 1400u);
    auto m = parse_dns_message(p);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->is_response());
    for (const auto& q : m->questions) {
      EXPECT_EQ(q.qclass, kClassIn | kClassTopBit);
      asked.emplace_back(q.name.text(), q.type);
    }
  }
  ASSERT_EQ(asked.size(), asks.size());
  for (std::size_t i = 0; i < asks.size(); ++i) {
    EXPECT_EQ(asked[i], std::make_pair(asks[i].first.text(), asks[i].second)) << i;
  }
  // A few questions fit one datagram, the same as the single query.
  EXPECT_EQ(encode_queries({asks[0], asks[1]}, 1400),
            std::vector<std::vector<std::uint8_t>>{encode_query({asks[0], asks[1]})});
  EXPECT_TRUE(encode_queries({}, 1400).empty());
}

TEST(DnsMessage, EncodedRepliesRoundTripWithCompression) {
  DnsMessage m;
  m.flags = kFlagResponse;
  auto inst = name("Living Room._googlecast._tcp.local.");
  auto host = name("living-room.local.");
  m.answers.push_back({name("_googlecast._tcp.local."), kTypePtr, kClassIn, 4500, PtrData{inst}});
  m.additionals.push_back({inst, kTypeSrv, kClassIn | kClassTopBit, 120, SrvData{0, 0, 8009, host}});
  m.additionals.push_back({inst, kTypeTxt, kClassIn, 4500, TxtData{{{"md", "Chromecast"}, {"fn", "Living Room TV"}}}});
  m.additionals.push_back({host, kTypeA, kClassIn, 120, Ipv4{192, 168, 1, 30}});
  m.additionals.push_back({host, kTypeAaaa, kClassIn, 120, Ipv6{0xfe, 0x80, 15, 1}});
  auto wire = encode_dns_message(m);
  auto back = parse_dns_message(wire);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, m);
  // Every name after the first is a pointer or a new label plus a pointer:
  // header 12, PTR 24+10+14, SRV 2+10+6+14, TXT 2+10+32, A 2+10+4, AAAA 2+10+16.
  EXPECT_EQ(wire.size(), 180u);
}

TEST(DnsName, FromTextChecksLabelsAndLength) {
  EXPECT_EQ(name("a.b.local").text(), "a.b.local.");
  EXPECT_EQ(name(".").label_count(), 0u);
  EXPECT_TRUE(name("A.B.").same_as(name("a.b.")));
  EXPECT_FALSE(name("a.b.").same_as(name("a.c.")));
  EXPECT_FALSE(DnsName::from_text("a..b"));
  EXPECT_FALSE(DnsName::from_text(std::string(64, 'x') + ".local"));
  EXPECT_TRUE(DnsName::from_text(std::string(63, 'x') + ".local"));
  std::string long_name;
  for (int i = 0; i < 127; ++i) long_name += "x.";
  EXPECT_TRUE(DnsName::from_text(long_name));  // 255 bytes in wire form
  EXPECT_FALSE(DnsName::from_text(long_name + "y"));
}

}  // namespace
}  // namespace tarsel::mdns
