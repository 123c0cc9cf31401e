#include <gtest/gtest.h>

#include "discovery/survey.h"

namespace tarsel {
namespace {

std::vector<std::string> texts(const std::vector<Ipv4>& hosts) {
  std::vector<std::string> out;
  for (const auto& h : hosts) out.push_back(ipv4_text(h));
  return out;
}

std::vector<Ipv4> hosts_of(const std::vector<std::string>& ranges) {
  auto r = parse_host_ranges(ranges);
  if (!r) ADD_FAILURE() << r.reason();
  return r ? r.value() : std::vector<Ipv4>{};
}

std::string error_of(const std::vector<std::string>& ranges) {
  auto r = parse_host_ranges(ranges);
  return r ? "no error" : r.reason();
}

TEST(ParseHostRanges, SizesAndEndsOfEachForm) {
  struct Case {
    std::vector<std::string> ranges;
    std::size_t count;
    std::string first, last;
  };
  const std::vector<Case> cases{
      {{"192.168.1.0/24"}, 254, "192.168.1.1", "192.168.1.254"},
      {{"192.168.1.77/24"}, 254, "192.168.1.1", "192.168.1.254"},
      {{"10.1.2.3/32"}, 1, "10.1.2.3", "10.1.2.3"},
      {{"10.1.2.2/31"}, 2, "10.1.2.2", "10.1.2.3"},
      {{"10.1.2.3/31"}, 2, "10.1.2.2", "10.1.2.3"},
      {{"10.1.2.5/30"}, 2, "10.1.2.5", "10.1.2.6"},
      {{"10.0.0.0/22"}, 1022, "10.0.0.1", "10.0.3.254"},
      {{" 10.0.0.0 / +24 "}, 254, "10.0.0.1", "10.0.0.254"},
      {{"  192.168.1.10 - 192.168.1.20  "}, 11, "192.168.1.10", "192.168.1.20"},
      {{"192.168.1.9-192.168.1.9"}, 1, "192.168.1.9", "192.168.1.9"},
      {{"172.16.0.4"}, 1, "172.16.0.4", "172.16.0.4"},
      {{"10.0.0.0/22", "10.0.0.1"}, 1022, "10.0.0.1", "10.0.3.254"},
  };
  for (const auto& c : cases) {
    auto h = texts(hosts_of(c.ranges));
    ASSERT_EQ(h.size(), c.count) << c.ranges[0];
    EXPECT_EQ(h.front(), c.first) << c.ranges[0];
    EXPECT_EQ(h.back(), c.last) << c.ranges[0];
  }
}

TEST(ParseHostRanges, NoHostsFromEmptyOrBlankElements) {
  EXPECT_TRUE(hosts_of({}).empty());
  EXPECT_TRUE(hosts_of({"", "   ", "\t"}).empty());
}

TEST(ParseHostRanges, RepeatedHostKeepsItsFirstPlace) {
  EXPECT_EQ(texts(hosts_of({"192.168.1.5", "192.168.1.1-192.168.1.9"})),
            (std::vector<std::string>{"192.168.1.5", "192.168.1.1", "192.168.1.2", "192.168.1.3", "192.168.1.4",
                                      "192.168.1.6", "192.168.1.7", "192.168.1.8", "192.168.1.9"}));
}

TEST(ParseHostRanges, ErrorTexts) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"10.0.0.0/21"}, "prefix too large: 10.0.0.0/21"},
      {{"10.0.0.0/33"}, "prefix too large: 10.0.0.0/33"},
      {{"10.0.0.0/99999999999"}, "invalid range: 10.0.0.0/99999999999"},
      {{"10.0.0.0/-24"}, "invalid range: 10.0.0.0/-24"},
      {{"10.0.0.0/"}, "invalid range: 10.0.0.0/"},
      {{"10.0.0.0/+"}, "invalid range: 10.0.0.0/+"},
      {{"192.168.1.5/24/1"}, "invalid range: 192.168.1.5/24/1"},
      {{"192.168.001.5"}, "invalid range: 192.168.001.5"},
      {{" 192.168.1.20-192.168.1.10 "}, "invalid range: 192.168.1.20-192.168.1.10"},
      {{"printer"}, "invalid range: printer"},
      {{"10.0.0.1-"}, "invalid range: 10.0.0.1-"},
      {{"11.0.0.0/24"}, "not a private address: 11.0.0.1"},
      {{"172.31.255.254-172.32.0.1"}, "not a private address: 172.32.0.0"},
      {{"10.0.0.0/22", "10.0.4.1-10.0.4.3"}, "too many hosts (max 1024)"},
      {{"10.0.0.0/22", "10.0.4.1-10.0.4.2"}, "no error"},
      {{"10.0.0.1", "8.8.8.8"}, "not a private address: 8.8.8.8"},
  };
  for (const auto& [ranges, want] : cases) EXPECT_EQ(error_of(ranges), want) << ranges.back();
}

TEST(ParseHostRanges, HugeSpanStopsAtTheHostCap) {
  EXPECT_EQ(error_of({"10.0.0.0-10.255.255.255"}), "too many hosts (max 1024)");
}

}  // namespace
}  // namespace tarsel
