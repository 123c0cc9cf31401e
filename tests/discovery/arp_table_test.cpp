#include "discovery/arp_table.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

constexpr const char* kHeader = "IP address       HW type     Flags       HW address            Mask     Device\n";

TEST(ArpTable, ReadsNeighboursFromTheLinuxFormat) {
  struct Case {
    const char* what;
    std::string text;
    ArpTable want;
  };
  const std::vector<Case> cases{
      {"one entry, lower-cased",
       std::string(kHeader) + "192.168.1.30     0x1         0x2         3C:2A:F4:0B:91:7E     *        wlan0\n",
       {{"192.168.1.30", "3c:2a:f4:0b:91:7e"}}},
      {"incomplete entry skipped", std::string(kHeader) + "192.168.1.31 0x1 0x0 00:00:00:00:00:00 * wlan0\n", {}},
      {"header only", kHeader, {}},
      {"empty file", "", {}},
      {"later line wins",
       std::string(kHeader) +
           "192.168.1.30 0x1 0x2 aa:aa:aa:aa:aa:aa * eth0\n192.168.1.30 0x1 0x2 bb:bb:bb:bb:bb:bb * eth0\n",
       {{"192.168.1.30", "bb:bb:bb:bb:bb:bb"}}},
      {"three columns skipped, tabs read, CRLF and no final line feed",
       std::string(kHeader) +
           "10.0.0.1 0x1 0x2\r\n10.0.0.2\t0x1\t0x2\tAB:CD:EF:01:02:03\t*\teth0\r\n10.0.0.3 0x1 0x2 01:02:03:04:05:06",
       {{"10.0.0.2", "ab:cd:ef:01:02:03"}, {"10.0.0.3", "01:02:03:04:05:06"}}},
      {"not UTF-8", std::string(kHeader) + "10.0.0.2 0x1 0x2 ab:cd:ef:01:02:03 * eth0\n\xff\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_arp_table(c.text), c.want) << c.what;
}

TEST(ArpTable, KeysInByteOrder) {
  auto t = parse_arp_table(std::string(kHeader) + "192.168.1.30 0x1 0x2 aa:aa:aa:aa:aa:01 * e\n" +
                           "192.168.1.100 0x1 0x2 aa:aa:aa:aa:aa:02 * e\n");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.begin()->first, "192.168.1.100");
}

}  // namespace
}  // namespace tarsel
