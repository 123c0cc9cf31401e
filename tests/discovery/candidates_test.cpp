#include "discovery/candidates.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

SurveyCandidate at(std::string ip) {
  SurveyCandidate c;
  c.ip = std::move(ip);
  return c;
}

TEST(ParseIpv4, AcceptsOnlyStrictDottedDecimal) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"192.168.1.2", true}, {"0.0.0.0", true},   {"255.255.255.255", true}, {"192.168.001.5", false},
      {"256.1.1.1", false},  {"1.2.3", false},    {"1.2.3.4.5", false},      {"1.2.3.4 ", false},
      {"", false},           {"::1", false},      {"1..2.3", false},         {"01.2.3.4", false},
      {"1.2.3.-4", false},   {"1.2.3.4a", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(parse_ipv4(text).has_value(), ok) << text;
  EXPECT_EQ(parse_ipv4("10.20.30.40"), (Ipv4{10, 20, 30, 40}));
}

TEST(PrivateIpv4, OnlyTheThreeRanges) {
  const std::vector<std::pair<Ipv4, bool>> cases{
      {{10, 0, 0, 1}, true},     {{172, 16, 0, 9}, true},  {{172, 31, 255, 9}, true}, {{172, 15, 0, 9}, false},
      {{172, 32, 0, 9}, false},  {{192, 168, 1, 1}, true}, {{192, 169, 1, 1}, false}, {{100, 64, 1, 5}, false},
      {{169, 254, 1, 1}, false}, {{127, 0, 0, 1}, false},  {{8, 8, 8, 8}, false},
  };
  for (const auto& [ip, want] : cases) EXPECT_EQ(is_private_ipv4(ip), want) << ipv4_text(ip);
}

TEST(MergeCandidates, FirstPresentValueWinsFieldByField) {
  auto a = at("192.168.1.30");
  a.name = "Living Room";
  auto b = at("192.168.1.30");
  b.name = "Other";
  b.brand = "Sony";
  auto merged = merge_candidates({a, b});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].name, "Living Room");
  EXPECT_EQ(merged[0].brand, "Sony");
}

TEST(MergeCandidates, ServicesUniteNamesAppendProbeJoins) {
  auto a = at("10.0.0.5");
  a.services = {"_googlecast._tcp"};
  a.names = {"s1", "st", "usn"};
  auto b = at("10.0.0.5");
  b.services = {"_googlecast._tcp", "_androidtvremote2._tcp"};
  b.names = {"s1", "st", "usn"};
  auto p = at("10.0.0.5");
  p.probed = true;
  p.probe_outcome = DeviceState::unauthorized;
  auto merged = merge_candidates({a, b, p});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].services, (std::vector<std::string>{"_googlecast._tcp", "_androidtvremote2._tcp"}));
  EXPECT_EQ(merged[0].names.size(), 6u);
  EXPECT_TRUE(merged[0].probed);
  EXPECT_EQ(merged[0].probe_outcome, DeviceState::unauthorized);
}

TEST(MergeCandidates, AscendingByOctetsThenUnreadableInOrder) {
  auto merged = merge_candidates(
      {at("192.168.1.2"), at("fe80::1"), at("10.0.0.10"), at("10.0.0.9"), at("10.0.00.3"), at("10.0.0.9")});
  std::vector<std::string> ips;
  for (const auto& c : merged) ips.push_back(c.ip);
  EXPECT_EQ(ips, (std::vector<std::string>{"10.0.0.9", "10.0.0.10", "192.168.1.2", "fe80::1", "10.0.00.3"}));
}

}  // namespace
}  // namespace tarsel
