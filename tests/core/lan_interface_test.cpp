#include <gtest/gtest.h>

#include "app/network_info.h"
#include "core/lan_interface.h"

namespace tarsel {
namespace {

InterfaceAddress v4(std::string name, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  InterfaceAddress x;
  x.name = std::move(name);
  x.ipv4 = {a, b, c, d};
  return x;
}
InterfaceAddress v6(std::string name) {
  InterfaceAddress x;
  x.name = std::move(name);
  x.ipv6 = true;
  return x;
}

TEST(LanInterface, ChoiceTable) {
  struct Case {
    const char* what;
    std::vector<InterfaceAddress> list;
    std::optional<std::string> name;
    std::string ip;
  };
  const Case cases[] = {
      {"wired before bridge", {v4("bridge100", 192, 168, 2, 1), v4("en0", 192, 168, 1, 20)}, "en0", "192.168.1.20"},
      {"tunnel skipped", {v4("utun3", 10, 8, 0, 2), v4("en0", 172, 20, 10, 3)}, "en0", "172.20.10.3"},
      {"public address skipped", {v4("en0", 203, 0, 113, 5), v4("en5", 10, 0, 0, 7)}, "en5", "10.0.0.7"},
      {"first of equal class", {v4("en0", 10, 0, 0, 9), v4("en1", 10, 0, 0, 1)}, "en0", "10.0.0.9"},
      {"case kept", {v4("Ethernet 2", 192, 168, 0, 10)}, "Ethernet 2", "192.168.0.10"},
      {"fragment skipped", {v4("VMware Network Adapter VMnet8", 192, 168, 56, 1)}, std::nullopt, ""},
      {"172.32 not private", {v4("en0", 172, 32, 0, 1), v4("en1", 172, 31, 255, 254)}, "en1", "172.31.255.254"},
      {"only loopback and v6", {v4("lo0", 127, 0, 0, 1), v6("en0")}, std::nullopt, ""},
      {"linux names",
       {v4("docker0", 172, 17, 0, 1), v4("veth12", 10, 1, 1, 1), v4("wlp2s0", 192, 168, 8, 3)},
       "wlp2s0",
       "192.168.8.3"},
      {"access point after wired", {v4("ap0", 192, 168, 4, 1), v4("eno1", 10, 2, 0, 5)}, "eno1", "10.2.0.5"},
      {"access point before other",
       {v4("bond0", 10, 3, 0, 1), v4("softap0", 192, 168, 43, 1)},
       "softap0",
       "192.168.43.1"},
      {"link-local skipped", {v4("en0", 169, 254, 3, 3)}, std::nullopt, ""},
      {"lo exactly", {v4("lo", 10, 0, 0, 1), v4("lonely", 10, 0, 0, 2)}, "lonely", "10.0.0.2"},
      {"non-UTF-8 name empties the choice", {v4("en0", 10, 0, 0, 1), v4("bad\xff", 10, 0, 0, 2)}, std::nullopt, ""},
      {"empty list", {}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto got = choose_lan_interface(c.list);
    ASSERT_EQ(got.has_value(), c.name.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(got->name, *c.name) << c.what;
      EXPECT_EQ(got->ip_text(), c.ip) << c.what;
    }
  }
}

TEST(NetworkInfo, RangeTextAndNulls) {
  EXPECT_EQ(network_info_json(LanInterface{"en0", {192, 168, 1, 20}}).dump(),
            "{\"ip\":\"192.168.1.20\",\"interface\":\"en0\",\"range\":\"192.168.1.1\xE2\x80\x93"
            "254\"}");
  EXPECT_EQ(network_info_json(std::nullopt).dump(), R"({"ip":null,"interface":null,"range":null})");
}

}  // namespace
}  // namespace tarsel
