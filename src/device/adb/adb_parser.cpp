#include "device/adb/adb_parser.h"

#include <algorithm>

#include "core/text_lines.h"
#include "core/utf8_text.h"

namespace tarsel {

namespace {

bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

bool connected(std::string_view text) { return contains(text, "connected to") || contains(text, "already connected"); }

bool starts_with_status_line(std::string_view s) {
  return s.starts_with("* daemon ") || s.starts_with("* failed to start daemon") ||
         s.starts_with("adb server version (");
}

}  // namespace

std::string_view strip_adb_status_lines(std::string_view s) {
  while (starts_with_status_line(s)) {
    auto nl = s.find('\n');
    s = nl == std::string_view::npos ? std::string_view{} : s.substr(nl + 1);
  }
  return s;
}

AdbCheck adb_server_failure(std::string_view stderr_text) {
  // Line by line: adb prints the server's start-up log in between.
  for (std::string_view raw : split_lines(stderr_text)) {
    std::string_view line = utf8_trim(raw);
    if (line.starts_with("* failed to start daemon") || line.starts_with("error: cannot connect to daemon") ||
        (line.starts_with("adb: ") && line.ends_with(": cannot connect to daemon")))
      return AdbError::not_available("the adb server did not start (cannot connect to daemon)");
  }
  return {};
}

Result<std::string, AdbError> classify_adb_output(std::string text, const std::string& serial) {
  const bool has_error = contains(text, "error:");
  if (has_error && contains(text, "unauthorized")) return AdbError::unauthorized();
  if (contains(text, "error: device offline")) return AdbError::offline();
  if (text.starts_with("error:") && contains(text, "not found")) return AdbError::not_found(serial);
  return text;
}

AdbCheck connect_reply_failure(std::string_view text) {
  if (contains(text, "failed to authenticate")) return AdbError::unauthorized();
  if (connected(text)) return {};
  return AdbError::connect_failed(utf8_trim_cut(text, 200));
}

AdbCheck wireless_connect_reply_failure(std::string_view text) {
  if (connected(text)) return {};
  return AdbError::wireless_error(contains(text, "refused") ? WirelessErrorKind::connect_refused
                                                            : WirelessErrorKind::network);
}

AdbCheck tcpip_reply_failure(std::string_view text) {
  if (contains(text, "restarting in TCP mode")) return {};
  return AdbError::wireless_error(WirelessErrorKind::tcpip_failed);
}

bool is_valid_pair_guid(std::string_view guid) {
  if (guid.size() < 4 || guid.size() > 128 || !guid.starts_with("adb-")) return false;
  return std::all_of(guid.begin(), guid.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
  });
}

Result<std::optional<std::string>, AdbError> parse_pair_reply(std::string_view text) {
  if (!contains(text, "Successfully paired")) return AdbError::pair_failed();
  auto start = text.find("[guid=");
  if (start == std::string_view::npos) return std::optional<std::string>();
  start += 6;
  auto end = text.find(']', start);
  if (end == std::string_view::npos) return std::optional<std::string>();
  auto guid = text.substr(start, end - start);
  if (!is_valid_pair_guid(guid)) return std::optional<std::string>();
  return std::optional<std::string>(guid);
}

}  // namespace tarsel
