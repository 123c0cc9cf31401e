// adb's answers read without running adb: the wordings of adb 29 (captured
// from Debian's adb), of older and newer platform tools, with CRLF line
// ends and the server's start-up chatter in front.
#include <gtest/gtest.h>

#include "device/adb/adb_parser.h"

namespace tarsel {
namespace {

using W = WirelessErrorKind;

// adb 29 when its server cannot bind its port (captured).
const std::string kServerDidNotStart29 =
    "* daemon not running; starting now at tcp:56843\nADB server didn't ACK\nFull server startup log: "
    "/tmp/adb.0.log\nServer had pid: 24258\n--- adb starting (pid 24258) ---\nadb I 12-21 20:46:46 24258 24258 "
    "main.cpp:60] Android Debug Bridge version 1.0.41\nadb F 12-21 20:46:47 24258 24258 main.cpp:144] could not "
    "install *smartsocket* listener: Address already in use\n\n* failed to start daemon\nadb: failed to check "
    "server version: cannot connect to daemon\n";
// Older platform tools, as Windows users report it.
const std::string kServerDidNotStartOld =
    "* daemon not running. starting it now on port 5037 *\r\nerror: could not install smartsocket listener: cannot "
    "bind to 127.0.0.1:5037\r\ncould not read ok from ADB Server\r\n* failed to start daemon *\r\nerror: cannot "
    "connect to daemon\r\n";
const std::string kServerStarted = "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n";

TEST(AdbParser, ServerThatDidNotStart) {
  const AdbError down = AdbError::not_available("the adb server did not start (cannot connect to daemon)");
  const std::pair<std::string, std::optional<AdbError>> cases[] = {
      {kServerDidNotStart29, down},
      {kServerDidNotStartOld, down},
      {"error: cannot connect to daemon\n", down},
      {kServerStarted, std::nullopt},
      {"adb server version (41) doesn't match this client (39); killing...\n" + kServerStarted, std::nullopt},
      {"error: device 'X' not found\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, err] : cases) EXPECT_EQ(adb_server_failure(text).error_if(), err) << text;
  EXPECT_EQ(adb_error_display(down), "adb is not available: the adb server did not start (cannot connect to daemon)");
}

TEST(AdbParser, StatusLinesDroppedOnlyAtTheStart) {
  const std::pair<std::string, std::string> cases[] = {
      {kServerStarted + "error: device offline\n", "error: device offline\n"},
      {"adb server version (41) doesn't match this client (39); killing...\n" + kServerStarted + "x", "x"},
      {"* daemon started successfully", ""},
      {"warning: x\n* daemon started successfully\n", "warning: x\n* daemon started successfully\n"},
  };
  for (const auto& [text, rest] : cases) EXPECT_EQ(strip_adb_status_lines(text), rest) << text;
}

TEST(AdbParser, ClassifierTable) {
  struct Case {
    std::string text;
    std::optional<AdbError> err;  // nullopt: returned as text
  };
  const Case cases[] = {
      {"error: device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is not set\n", AdbError::unauthorized()},
      {"List of devices attached\nX unauthorized\nerror: other", AdbError::unauthorized()},
      {"error: device offline\n", AdbError::offline()},
      {"ok\nerror: device offline", AdbError::offline()},
      {"error: device 'x' not found\n", AdbError::not_found("SER")},
      {"error: device '127.0.0.9:5555' not found\r\n", AdbError::not_found("SER")},
      {"List of devices attached\nX\tunauthorized\n", std::nullopt},
      {"package not found\nerror: no", std::nullopt},  // "not found" not after a leading "error:"
      {"Error: device offline", std::nullopt},         // case-sensitive
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = classify_adb_output(c.text, "SER");
    EXPECT_EQ(got.error_if(), c.err) << c.text;
    if (got) EXPECT_EQ(got.value(), c.text);
  }
}

TEST(AdbParser, ConnectReplies) {
  const std::pair<std::string, std::optional<AdbError>> cases[] = {
      {"connected to 10.0.0.5:5555\n", std::nullopt},
      {"connected to 10.0.0.5:5555\r\n", std::nullopt},
      {"already connected to 10.0.0.6:5556\n", std::nullopt},
      {"connected to 10.0.0.5:5555\n" + kServerStarted, std::nullopt},  // stdout, then the stderr chatter
      {"failed to authenticate to 10.0.0.5:5555\n", AdbError::unauthorized()},
      {"  failed to connect to '10.0.0.5:5555': Connection refused\n",
       AdbError::connect_failed("failed to connect to '10.0.0.5:5555': Connection refused")},
      {"unable to connect to 10.0.0.5:5555: Connection refused\r\n",
       AdbError::connect_failed("unable to connect to 10.0.0.5:5555: Connection refused")},
      {"cannot connect to 10.0.0.5:5555: No route to host (113)\n",
       AdbError::connect_failed("cannot connect to 10.0.0.5:5555: No route to host (113)")},
      {"failed to resolve host: 'tv.local': Name or service not known\n",
       AdbError::connect_failed("failed to resolve host: 'tv.local': Name or service not known")},
      {"", AdbError::connect_failed("")},
  };
  for (const auto& [text, err] : cases) EXPECT_EQ(connect_reply_failure(text).error_if(), err) << text;
  auto long_reply = connect_reply_failure(std::string(250, 'z'));
  ASSERT_FALSE(long_reply);
  EXPECT_EQ(long_reply.error().text.size(), 200u);
}

TEST(AdbParser, SwitchToTcpReplies) {
  const std::pair<std::string, std::optional<AdbError>> connects[] = {
      {"connected to 10.0.0.5:41234\n", std::nullopt},
      {"already connected to 10.0.0.5:41234\r\n", std::nullopt},
      {"failed to connect to '10.0.0.5:41234': Connection refused\n", AdbError::wireless_error(W::connect_refused)},
      // No special case: without "refused" it is the network.
      {"failed to authenticate to 10.0.0.5:41234\n", AdbError::wireless_error(W::network)},
      {"cannot connect to 10.0.0.5:41234: No route to host (113)\n", AdbError::wireless_error(W::network)},
  };
  for (const auto& [text, err] : connects) EXPECT_EQ(wireless_connect_reply_failure(text).error_if(), err) << text;
  const std::pair<std::string, std::optional<AdbError>> switches[] = {
      {"restarting in TCP mode port: 5555\n", std::nullopt},
      {"restarting in TCP mode port: 5555\r\n", std::nullopt},
      {"error: closed\n", AdbError::wireless_error(W::tcpip_failed)},
      {"", AdbError::wireless_error(W::tcpip_failed)},
  };
  for (const auto& [text, err] : switches) EXPECT_EQ(tcpip_reply_failure(text).error_if(), err) << text;
}

TEST(AdbParser, PairReplies) {
  using Guid = std::optional<std::string>;
  const std::string ok = "Successfully paired to 192.168.1.20:37145 ";
  struct Case {
    std::string text;
    Guid guid;
    std::optional<AdbError> err;
  };
  const Case cases[] = {
      {ok + "[guid=adb-R58M1234-AbCdEf]\n", "adb-R58M1234-AbCdEf", {}},
      {ok + "[guid=adb-R58M1234-AbCdEf]\r\n", "adb-R58M1234-AbCdEf", {}},
      {ok + "[guid=adb-]\n", "adb-", {}},
      {ok + "[guid=adb-" + std::string(124, 'x') + "]\n", "adb-" + std::string(124, 'x'), {}},  // 128 bytes
      {ok + "[guid=adb-" + std::string(125, 'x') + "]\n", {}, {}},                              // 129 bytes
      {ok + "[guid=adb-a b]\n", {}, {}},
      {ok + "[guid=other-1]\n", {}, {}},
      {ok + "[guid=adb-open\n", {}, {}},
      {ok + "\n", {}, {}},
      {"Failed: Wrong password or connection was dropped.\n", {}, AdbError::pair_failed()},
      {"Failed: Unable to start pairing client.\n", {}, AdbError::pair_failed()},
      {"", {}, AdbError::pair_failed()},
  };
  for (const auto& c : cases) {
    auto got = parse_pair_reply(c.text);
    EXPECT_EQ(got.error_if(), c.err) << c.text;
    if (got) EXPECT_EQ(got.value(), c.guid) << c.text;
  }
}

}  // namespace
}  // namespace tarsel
