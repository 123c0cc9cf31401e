#include <gtest/gtest.h>

#include "core/utf8_text.h"
#include "device/action_outcome.h"
#include "device/adb/adb_error.h"

namespace tarsel {
namespace {

std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(AdbError, DisplayTextAndOutcomeCodePerKind) {
  struct Case {
    AdbError err;
    std::string display;
    std::string code;
  };
  const Case cases[] = {
      {AdbError::not_available("No such file or directory"), "adb is not available: No such file or directory",
       "unknown"},
      {AdbError::not_found("192.168.1.20:5555"), "device 192.168.1.20:5555 not found", "offline"},
      {AdbError::unauthorized(), "device unauthorized: accept the debugging prompt on the TV", "unauthorized"},
      {AdbError::offline(), "device offline", "offline"},
      {AdbError::connect_failed("x"), "connect failed: x", "unknown"},
      {AdbError::pair_failed(), "pairing failed", "unknown"},
      {AdbError::wireless_error(WirelessErrorKind::auth_pending), "wireless debugging: auth_pending", "unknown"},
      {AdbError::io("invalid property name"), "io: invalid property name", "unknown"},
      {AdbError::timeout("adb", 30), "timeout: adb (30 s)", "timeout"},
      {AdbError::timeout("install", 125), "timeout: install (125 s)", "timeout"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adb_error_display(c.err), c.display);
    EXPECT_EQ(adb_error_outcome_code(c.err), c.code) << c.display;
    EXPECT_STREQ(AdbFailure(c.err).what(), c.display.c_str());
  }
  EXPECT_EQ(adb_error_display(AdbError::unauthorized()).size(), 58u);
}

TEST(AdbError, WirelessKindNamesInOrder) {
  const char* names[] = {"wrong_code",   "pair_refused", "network",  "tls", "not_paired", "connect_refused",
                         "tcpip_failed", "auth_pending", "protocol", "key", "unsupported"};
  for (int i = 0; i < kWirelessErrorKindCount; ++i)
    EXPECT_EQ(wireless_error_kind_name(static_cast<WirelessErrorKind>(i)), names[i]);
}

TEST(AdbError, OsErrorBecomesIoWithItsText) {
  auto e = AdbError::from_io(std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(e.kind, AdbError::Kind::Io);
  EXPECT_EQ(adb_error_display(e), "io: Permission denied");
}

TEST(ActionOutcome, FromAdbErrorTrimsAndCutsTheDetail) {
  auto o = action_outcome_from_adb_error("SER", AdbError::io(std::string(400, 'x')));
  EXPECT_EQ(o.status, OutcomeStatus::fail);
  EXPECT_EQ(o.code, "unknown");
  ASSERT_TRUE(o.detail);
  EXPECT_EQ(o.detail->size(), 300u);  // "io: " included
  EXPECT_TRUE(o.detail->starts_with("io: xxx"));

  std::string many;
  for (int i = 0; i < 400; ++i) many += "\xC3\xA9";  // é
  o = action_outcome_from_adb_error("SER", AdbError::io(many));
  EXPECT_EQ(chars(*o.detail), 300u);
  EXPECT_TRUE(is_valid_utf8(*o.detail));

  o = action_outcome_from_adb_error("SER", AdbError::offline());
  EXPECT_EQ(o.code, "offline");
  EXPECT_EQ(o.detail, "device offline");
}

TEST(ActionOutcome, DetailRule) {
  auto o = action_outcome_with_detail(action_outcome_fail("S", "c"), "\u00a0\t  old  \n");
  EXPECT_EQ(o.detail, "old");
  o = action_outcome_with_detail(o, " \u3000\n");  // replaced, and white space only means absent
  EXPECT_FALSE(o.detail);
  std::string cjk;
  for (int i = 0; i < 301; ++i) cjk += "\xE6\xBC\xA2";  // 漢
  o = action_outcome_with_detail(o, cjk);
  EXPECT_EQ(chars(*o.detail), 300u);
  EXPECT_EQ(o.detail->size(), 900u);
}

TEST(ActionOutcome, JsonMembersInOrderAndOnlyWhenPresent) {
  EXPECT_EQ(serialize_action_outcome(action_outcome_ok("A")).dump(), R"({"serial":"A","status":"ok"})");
  EXPECT_EQ(serialize_action_outcome(action_outcome_warn("A", "home_not_set")).dump(),
            R"({"serial":"A","status":"warn","code":"home_not_set"})");
  auto o = action_outcome_with_detail(action_outcome_fail("q\"\\", "version_downgrade"),
                                      "a\x01"
                                      "b");
  EXPECT_EQ(serialize_action_outcome(o).dump(),
            R"({"serial":"q\"\\","status":"fail","code":"version_downgrade","detail":"a\u0001b"})");
  EXPECT_EQ(serialize_outcome_status(OutcomeStatus::skipped), "skipped");
}

TEST(Utf8, LossyDecodingOneReplacementPerMaximalInvalidSequence) {
  struct Case {
    std::string in, out;
  };
  const std::string R = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\xE2\x82", R},                      // truncated 3-byte sequence: one replacement
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},     // €
      {"\xED\xA0\x80", R + R + R},          // surrogate: lead byte, then two lone continuations
      {"\xF0\x9F\x98", R},                  // truncated emoji
      {"\xC0\xAF", R + R},                  // overlong
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

}  // namespace
}  // namespace tarsel
