#include <gtest/gtest.h>

#include <stdexcept>

#include "core/command_error.h"
#include "device/adb/adb_ceiling.h"
#include "device/connection/connection_rules.h"
#include "device/connection/find_connect_port.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

TEST(ConnectWait, ClampsToTenThroughOneEightyAndDefaultsToSixty) {
  const std::pair<std::optional<std::uint64_t>, std::uint64_t> cases[] = {
      {0, 10}, {5, 10}, {10, 10}, {61, 61}, {180, 180}, {1000, 180}, {UINT64_MAX, 180}, {std::nullopt, 60},
  };
  for (auto [given, want] : cases) EXPECT_EQ(connect_wait_secs(given), want) << given.value_or(99999);
}

TEST(WirelessTarget, AcceptsOnlyStrictDottedQuadsWithNonZeroPort) {
  const struct {
    std::string ip;
    std::uint16_t port;
    bool ok;
  } cases[] = {
      {"192.168.1.20", 37145, true},
      {"0.0.0.0", 1, true},
      {"255.255.255.255", 65535, true},
      {"10.0.0.7", 0, false},
      {"192.168.01.20", 5555, false},
      {"192.168.1.020", 5555, false},
      {" 192.168.1.20", 5555, false},
      {"192.168.1.20 ", 5555, false},
      {"192.168.1.20:5555", 5555, false},
      {"tv.local", 5555, false},
      {"192.168.1", 5555, false},
      {"192.168.1.20.5", 5555, false},
      {"192.168.1.256", 5555, false},
      {"192.168.1.", 5555, false},
      {".192.168.1", 5555, false},
      {"192.168..1", 5555, false},
      {"+1.2.3.4", 5555, false},
      {"1.2.3.1000", 5555, false},
      {"0001.2.3.4", 5555, false},
      {"::1", 5555, false},
      {"fe80::1", 5555, false},
      {"::ffff:1.2.3.4", 5555, false},
      {"", 5555, false},
  };
  for (const auto& c : cases) {
    bool ok = true;
    try {
      parse_wireless_target(c.ip, c.port);
    } catch (const CommandError& e) {
      EXPECT_EQ(e.text(), "invalid_target");
      ok = false;
    }
    EXPECT_EQ(ok, c.ok) << '"' << c.ip << "\" port " << c.port;
  }
  EXPECT_EQ(parse_dotted_quad("10.1.200.0"), (std::array<std::uint8_t, 4>{10, 1, 200, 0}));
}

TEST(ConnectErrors, BothTablesOverEveryKind) {
  const struct {
    AdbError err;
    std::string code;
    std::string text;
  } cases[] = {
      {AdbError::not_available("No such file or directory"), "adb_missing",
       "adb is not available: No such file or directory"},
      {AdbError::not_found("1.2.3.4:5555"), "failed", "device 1.2.3.4:5555 not found"},
      {AdbError::unauthorized(), "unauthorized", "unauthorized"},
      {AdbError::offline(), "failed", "device offline"},
      {AdbError::connect_failed("failed to connect to '1.2.3.4:5555': Connection refused"), "failed",
       "connect failed: failed to connect to '1.2.3.4:5555': Connection refused"},
      {adb_ceiling_reached(976, 976, "29.0.6-debian"), "adb_full",
       "connect failed: adb 29.0.6-debian already holds 976 TVs and one adb server keeps at most 976; disconnect TVs "
       "that are done (adb disconnect, or restart the adb server) before connecting more"},
      {AdbError::connect_failed("adb already holds a grudge"), "failed", "connect failed: adb already holds a grudge"},
      {AdbError::pair_failed(), "pair_failed", "pairing failed"},
      {AdbError::wireless_error(WirelessErrorKind::tls), "tls", "tls"},
      {AdbError::wireless_error(WirelessErrorKind::auth_pending), "auth_pending", "auth_pending"},
      {AdbError::io("broken pipe"), "failed", "io: broken pipe"},
      {AdbError::timeout("adb", 30), "timeout", "timeout: adb (30 s)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connect_error_code(c.err), c.code) << c.text;
    EXPECT_EQ(connect_error_text(c.err), c.text) << c.code;
  }
  for (int k = 0; k < kWirelessErrorKindCount; ++k) {
    auto err = AdbError::wireless_error(static_cast<WirelessErrorKind>(k));
    EXPECT_EQ(connect_error_code(err), connect_error_text(err));
    EXPECT_EQ(connect_error_code(err), wireless_error_kind_name(err.wireless));
  }
}

TEST(PairingRules, CodeIsSixAsciiDigitsAndGuidFollowsAdbsForm) {
  for (std::string code : {"000000", "123456", "999999"}) EXPECT_TRUE(is_valid_pair_code(code)) << code;
  for (std::string code :
       std::vector<std::string>{"12345", "1234567", "12a456", " 123456", "123456 ", "", "١٢٣٤٥٦", "12345\n",
                                std::string("123\0"
                                            "56",
                                            6)}) {
    EXPECT_FALSE(is_valid_pair_code(code)) << code;
  }
  for (std::string g :
       std::vector<std::string>{"adb-", "adb-R58M1234-AbCdEf", "adb-a.b_c-d", "adb-" + std::string(124, 'x')})
    EXPECT_TRUE(is_valid_pair_guid(g)) << g;
  for (std::string g : std::vector<std::string>{"ADB-R58M1234-AbCdEf", "adb", "adb-x y", "adb-x]", "xadb-1", "adb-é",
                                                "adb-" + std::string(125, 'x')}) {
    EXPECT_FALSE(is_valid_pair_guid(g)) << g;
  }
}

class ThrowingEvents final : public EventSink {
 public:
  bool emit(std::string_view, const Json&) override { throw std::runtime_error("web view gone"); }
};

TEST(ConnectProgress, PayloadKeepsTargetStageWaitOrderAndIgnoresFailedDelivery) {
  testing::TestApp app;
  ConnectProgressReporter reporter(AppHandle{&app.state, &app.events, &app.folders},
                                   progress_target("192.168.1.7", 41234), 60);
  reporter(ConnectStage::tcpip);
  reporter(ConnectStage::auth_pending);
  auto events = app.events.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "device://connect-progress");
  EXPECT_EQ(events[0].second.dump(), R"({"target":"192.168.1.7:41234","stage":"tcpip","waitSecs":60})");
  EXPECT_EQ(events[1].second["stage"], "auth_pending");

  ThrowingEvents broken;
  ConnectProgressReporter lost(AppHandle{&app.state, &broken, &app.folders}, "1.2.3.4:5555", 10);
  EXPECT_NO_THROW(lost(ConnectStage::connecting));
}

TEST(ConnectPortMatch, InstanceNameAndMatchRule) {
  EXPECT_EQ(connect_service_instance_name("adb-SIMTV0001-AbCdEf._adb-tls-connect._tcp.local."), "adb-SIMTV0001-AbCdEf");
  EXPECT_EQ(connect_service_instance_name("a._adb-tls-connect.x._adb-tls-connect._tcp.local."), "a");
  EXPECT_EQ(connect_service_instance_name("Living Room._googlecast._tcp.local."),
            "Living Room._googlecast._tcp.local.");

  const mdns::Ipv4 tv{192, 168, 1, 20};
  auto service = [](std::uint16_t port, std::vector<mdns::Ipv4> v4, bool v6) {
    mdns::ServiceInfo s;
    s.full_name = "adb-R58M1234-AbCdEf._adb-tls-connect._tcp.local.";
    s.port = port;
    s.ipv4 = std::move(v4);
    if (v6) s.ipv6.push_back(mdns::Ipv6{0xfd});
    return s;
  };
  const struct {
    const char* what;
    mdns::ServiceInfo s;
    std::optional<std::string> guid;
    bool match;
  } cases[] = {
      {"address", service(37145, {{10, 0, 0, 1}, tv}, false), std::nullopt, true},
      {"other address", service(37145, {{192, 168, 1, 21}}, false), std::nullopt, false},
      {"port 0 by address", service(0, {tv}, false), std::nullopt, false},
      {"port 0 by guid", service(0, {}, true), "adb-R58M1234-AbCdEf", false},
      {"IPv6 only by guid, other case", service(40001, {}, true), "adb-r58m1234-abcdef", true},
      {"IPv6 only without guid", service(40001, {}, true), std::nullopt, false},
      {"other guid, same address", service(37145, {tv}, false), "adb-OTHER", true},
      {"guid prefix only", service(37145, {}, true), "adb-R58M1234", false},
  };
  for (const auto& c : cases) EXPECT_EQ(connect_service_matches(c.s, tv, c.guid), c.match) << c.what;
}

}  // namespace
}  // namespace tarsel
