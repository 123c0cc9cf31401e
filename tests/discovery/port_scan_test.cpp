#include "discovery/port_scan.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

TEST(LanSubnetHosts, TheSlash24WithoutTheAddressItself) {
  struct Case {
    Ipv4 address;
    std::size_t count;
    std::string first, last;
  };
  const std::vector<Case> cases{
      {{192, 168, 1, 23}, 253, "192.168.1.1", "192.168.1.254"},   {{10, 20, 30, 0}, 254, "10.20.30.1", "10.20.30.254"},
      {{10, 20, 30, 255}, 254, "10.20.30.1", "10.20.30.254"},     {{172, 16, 0, 9}, 253, "172.16.0.1", "172.16.0.254"},
      {{172, 31, 255, 9}, 253, "172.31.255.1", "172.31.255.254"}, {{10, 0, 0, 1}, 253, "10.0.0.2", "10.0.0.254"},
      {{10, 0, 0, 254}, 253, "10.0.0.1", "10.0.0.253"},
  };
  for (const auto& c : cases) {
    auto hosts = lan_subnet_hosts(c.address);
    ASSERT_EQ(hosts.size(), c.count) << ipv4_text(c.address);
    EXPECT_EQ(ipv4_text(hosts.front()), c.first);
    EXPECT_EQ(ipv4_text(hosts.back()), c.last);
    EXPECT_EQ(std::find(hosts.begin(), hosts.end(), c.address), hosts.end());
  }
  auto h = lan_subnet_hosts({192, 168, 1, 23});
  EXPECT_EQ(ipv4_text(h[21]), "192.168.1.22");
  EXPECT_EQ(ipv4_text(h[22]), "192.168.1.24");
}

TEST(LanSubnetHosts, NothingForAddressesThatAreNotPrivate) {
  for (Ipv4 a : {Ipv4{172, 15, 0, 9}, Ipv4{172, 32, 0, 9}, Ipv4{100, 64, 1, 5}, Ipv4{8, 8, 8, 8}, Ipv4{127, 0, 0, 1},
                 Ipv4{169, 254, 3, 4}}) {
    EXPECT_TRUE(lan_subnet_hosts(a).empty()) << ipv4_text(a);
  }
}

TEST(ScanHosts, EmptyListGivesEmptyResult) { EXPECT_TRUE(scan_hosts({}, std::chrono::milliseconds(400), 0).empty()); }

}  // namespace
}  // namespace tarsel
