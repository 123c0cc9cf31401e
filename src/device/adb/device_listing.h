#pragma once
// Whether adb's device list came back whole.
//
// adb's server frames its answer to `devices` / `devices -l` with the length
// in four hex digits ("%04x"). A list of 65,536 bytes or more (about 740
// network TVs with `-l`, about 2,500 without) gets five digits; the client
// reads the first four as the length, prints the fifth as the list's first
// byte, then the first length - 1 bytes of the list, and drops the rest. The
// first serial then reads "e127.55.10.100:5555", the last line is usually
// cut, and only about a sixteenth of the TVs are there. A misread length is
// always at least 0x1000, so a reply shorter than that is whole.
//
// Pure functions over what the client printed, apart from the code that
// runs adb (adb_exe.cpp), so every case is a row of a table test.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "device/adb/adb_error.h"
#include "device/adb/device_entry.h"
#include "platform/result.h"

namespace tarsel {

// The shortest length a misread five-digit length can give.
inline constexpr std::size_t kAdbMisreadLength = 0x1000;

// The list of `devices -l` when its reply cannot have been cut (shorter than
// kAdbMisreadLength), else none: then check it against plain `devices`.
std::optional<std::vector<DeviceEntry>> uncut_device_listing(std::string_view long_stdout);

// The whole device list from `devices -l` and plain `devices` run one after
// the other:
// - the `-l` reply came whole (every line whole, and at least half as many
//   TVs as the plain list: a cut one shows about a sixteenth): its list;
// - the `-l` reply is cut and the plain one is not (its first serial is the
//   `-l` one without the spilled digit, the `-l` lines that came whole agree
//   with it): every TV of the plain list, each with the model of its `-l`
//   line where that line came whole;
// - otherwise Io: the plain list too is past adb's framing ("adb holds about
//   N TVs, more than its device list can carry whole; …"), or the two
//   disagree as no cut explains, so the list changed between the runs.
Result<std::vector<DeviceEntry>, AdbError> checked_device_listing(std::string_view long_stdout,
                                                                  std::string_view plain_stdout);

}  // namespace tarsel
