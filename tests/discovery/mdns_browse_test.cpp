#include "discovery/mdns_browse.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

mdns::ServiceInfo tv(std::vector<mdns::TxtEntry> txt, std::vector<mdns::Ipv4> v4 = {{192, 168, 1, 30}}) {
  mdns::ServiceInfo s;
  s.full_name = "Living Room._googlecast._tcp.local.";
  s.service_type = "_googlecast._tcp.local.";
  s.port = 8009;
  s.ipv4 = std::move(v4);
  s.ipv6 = {mdns::Ipv6{0xfe, 0x80}};
  s.txt = std::move(txt);
  return s;
}

TEST(BrowseCandidates, OnePerIpv4WithNameModelAndBrand) {
  struct Case {
    const char* what;
    std::vector<mdns::TxtEntry> txt;
    std::optional<std::string> name, model, brand;
  };
  const std::vector<Case> cases{
      {"fn and md", {{"md", "Chromecast"}, {"fn", "Living Room TV"}}, "Living Room TV", "Chromecast", std::nullopt},
      {"no fn: full name up to ._", {{"md", "Chromecast"}}, "Living Room", "Chromecast", std::nullopt},
      {"brand from the model", {{"MD", "SAMSUNG QE55"}, {"fn", "TCL"}}, "TCL", "SAMSUNG QE55", "Samsung"},
      {"brand from the name", {{"fn", "Kamar 12 TCL"}}, "Kamar 12 TCL", std::nullopt, "TCL"},
      {"fn without a value", {{"fn", std::nullopt}}, "", std::nullopt, std::nullopt},
      {"fn not UTF-8", {{"fn", std::string("\xff")}}, "", std::nullopt, std::nullopt},
      {"first of repeated keys", {{"fn", "A"}, {"FN", "B"}}, "A", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto out = browse_candidates("_googlecast._tcp.local.", tv(c.txt));
    ASSERT_EQ(out.size(), 1u) << c.what;
    EXPECT_EQ(out[0].ip, "192.168.1.30") << c.what;
    EXPECT_EQ(out[0].services, (std::vector<std::string>{"_googlecast._tcp"})) << c.what;
    EXPECT_EQ(out[0].name, c.name) << c.what;
    EXPECT_EQ(out[0].model, c.model) << c.what;
    EXPECT_EQ(out[0].brand, c.brand) << c.what;
    EXPECT_FALSE(out[0].probed) << c.what;
  }
}

TEST(BrowseCandidates, NoIpv4NoCandidateSeveralGiveSeveral) {
  EXPECT_TRUE(browse_candidates("_googlecast._tcp.local.", tv({}, {})).empty());
  EXPECT_EQ(browse_candidates("_googlecast._tcp.local.", tv({}, {{10, 0, 0, 1}, {10, 0, 0, 2}})).size(), 2u);
  auto s = tv({});
  s.full_name = "plainname";
  EXPECT_EQ(browse_candidates("_googlecast._tcp.local.", s)[0].name, "plainname");
}

TEST(BrowseCandidateSet, OnePerAddressAndTypeTheFirstInstanceKeepsIt) {
  BrowseCandidateSet set;
  auto forged = [](int i) {
    auto s = tv({{"fn", "forged " + std::to_string(i)}}, {{10, 0, 0, 66}});
    s.full_name = "forged-" + std::to_string(i) + "._googlecast._tcp.local.";
    return s;
  };
  set.add("_googlecast._tcp.local.", forged(0));
  for (int i = 1; i < 3000; ++i) set.add("_googlecast._tcp.local.", forged(i));
  set.add("_androidtvremote2._tcp.local.", forged(1));           // another type at the address
  set.add("_googlecast._tcp.local.", tv({{"fn", "Lobby"}}));     // the real TV
  set.add("_googlecast._tcp.local.", tv({{"fn", "Lobby TV"}}));  // resolved again, TXT changed
  set.add("_googlecast._tcp.local.", forged(0));                 // the first instance again: unchanged
  auto out = set.take();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, "forged 0");
  EXPECT_EQ(out[0].ip, "10.0.0.66");
  EXPECT_EQ(out[1].services, (std::vector<std::string>{"_androidtvremote2._tcp"}));
  EXPECT_EQ(out[2].ip, "192.168.1.30");
  EXPECT_EQ(out[2].name, "Lobby TV");
}

TEST(ServiceLabel, DropsTrailingDotsAndLocal) {
  EXPECT_EQ(service_label("_googlecast._tcp.local."), "_googlecast._tcp");
  EXPECT_EQ(service_label("_adb-tls-pairing._tcp.local"), "_adb-tls-pairing._tcp");
  EXPECT_EQ(service_label("_x._tcp.."), "_x._tcp");
}

}  // namespace
}  // namespace tarsel
