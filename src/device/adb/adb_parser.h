#pragma once
// What adb's answers mean. Pure functions over the text adb printed, apart
// from the code that runs it (adb_runner.h, adb_exe.cpp), so every wording
// is a row of a table test. The device list has its own parser
// (parse_devices_output, device_entry.h).
#include <optional>
#include <string>
#include <string_view>

#include "device/adb/adb_error.h"
#include "platform/result.h"

namespace tarsel {

// adb's own status lines at the start of its stderr ("* daemon not running;
// starting now at tcp:…", "* daemon started successfully", "adb server
// version (N) doesn't match this client (M); killing...") removed.
std::string_view strip_adb_status_lines(std::string_view stderr_text);

// NotAvailable when adb reports on stderr that it could not start or reach
// its server ("* failed to start daemon", "error: cannot connect to daemon",
// "adb: failed to check server version: cannot connect to daemon"); such a
// run printed nothing of the TV, so its output must not count as an answer.
AdbCheck adb_server_failure(std::string_view stderr_text);

// Unauthorized / Offline / NotFound(serial) for adb's own error messages,
// else the text unchanged.
Result<std::string, AdbError> classify_adb_output(std::string text, const std::string& serial = "");

// `adb connect host:port`: ok when it connected ("connected to",
// "already connected"); Unauthorized for "failed to authenticate";
// otherwise ConnectFailed with the answer trimmed and cut to 200 characters.
AdbCheck connect_reply_failure(std::string_view text);

// The first `adb connect` of the switch to TCP mode: ok when it
// connected, else Wireless connect_refused ("refused") or network.
AdbCheck wireless_connect_reply_failure(std::string_view text);

// `adb -s T tcpip 5555`: ok for "restarting in TCP mode", else Wireless
// tcpip_failed.
AdbCheck tcpip_reply_failure(std::string_view text);

// 4-128 bytes, beginning with "adb-", only ASCII letters, digits, "-", "." and "_".
bool is_valid_pair_guid(std::string_view guid);

// `adb pair` (its stdout): PairFailed without "Successfully paired", else
// the guid of "[guid=adb-…]" when it is well formed (4-128 bytes, "adb-"
// first, only ASCII letters, digits, "-", "." and "_").
Result<std::optional<std::string>, AdbError> parse_pair_reply(std::string_view stdout_text);

}  // namespace tarsel
