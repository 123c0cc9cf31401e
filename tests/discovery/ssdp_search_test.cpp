#include "discovery/ssdp_search.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

TEST(SsdpRequest, SixLinesEndingInAnEmptyOne) {
  EXPECT_EQ(
      ssdp_request("ssdp:all"),
      "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 2\r\nST: ssdp:all\r\n\r\n");
  ASSERT_EQ(ssdp_search_targets().size(), 4u);
  EXPECT_EQ(ssdp_search_targets()[1], "urn:dial-multiscreen-org:service:dial:1");
}

TEST(ParseSsdpHeaders, NamesLowerCasedValuesTrimmedLastRepeatWins) {
  auto h = parse_ssdp_headers(
      "HTTP/1.1 200 OK\r\nSERVER : Linux/4.4 UPnP/1.0\r\nLocation: http://192.168.1.20:8008/ssdp/device-desc.xml\r\n"
      "USN: uuid:first\r\nusn:uuid:second\r\nno colon here\r\n:empty name\r\n\r\n");
  EXPECT_EQ(h.at("server"), "Linux/4.4 UPnP/1.0");
  EXPECT_EQ(h.at("location"), "http://192.168.1.20:8008/ssdp/device-desc.xml");
  EXPECT_EQ(h.at("usn"), "uuid:second");
  EXPECT_EQ(h.at(""), "empty name");
  EXPECT_EQ(h.size(), 4u);
}

TEST(ParseSsdpHeaders, FirstLineIsNeverAHeader) {
  EXPECT_TRUE(parse_ssdp_headers("ST: urn:dial-multiscreen-org:service:dial:1\r\n").empty());
  EXPECT_TRUE(parse_ssdp_headers("").empty());
}

TEST(SsdpCandidate, NamesInServerStUsnOrderAndFirstBrand) {
  auto dial = ssdp_candidate("192.168.1.20", "HTTP/1.1 200 OK\r\nST: urn:dial-multiscreen-org:service:dial:1\r\n\r\n");
  EXPECT_EQ(dial.ip, "192.168.1.20");
  EXPECT_EQ(dial.names, (std::vector<std::string>{"urn:dial-multiscreen-org:service:dial:1"}));
  EXPECT_EQ(dial.brand, std::nullopt);
  EXPECT_FALSE(dial.probed);

  auto samsung = ssdp_candidate("192.168.1.21",
                                "HTTP/1.1 200 OK\r\nUSN: uuid:1::urn:samsung.com:device:RemoteControlReceiver:1\r\n"
                                "ST: urn:samsung.com:device:RemoteControlReceiver:1\r\nSERVER: Linux UPnP/1.0\r\n\r\n");
  EXPECT_EQ(samsung.names.front(), "Linux UPnP/1.0");
  EXPECT_EQ(samsung.names.size(), 3u);
  EXPECT_EQ(samsung.brand, "Samsung");

  auto bad = ssdp_candidate("10.0.0.4", std::string("HTTP/1.1 200 OK\r\nSERVER: \xff\xfe TV\r\n"));
  ASSERT_EQ(bad.names.size(), 1u);
  EXPECT_EQ(bad.names[0], "\xEF\xBF\xBD\xEF\xBF\xBD TV");
}

}  // namespace
}  // namespace tarsel
