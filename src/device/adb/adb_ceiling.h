#pragma once
// How many devices one adb server holds before it falls over.
//
// adb's server keeps one socket per network TV. Its event loop (epoll on
// Linux, poll elsewhere) has no bound of its own, but every `adb connect`
// waits for the new socket with select() (libcutils'
// socket_network_client_timeout, which adb's network_connect calls; so do
// every release so far: Debian's 29.0.6 and 34.0.5, and the pinned 37.0.1).
// A socket numbered FD_SETSIZE (1024) or above aborts the server ("bit out
// of range 0 - FD_SETSIZE on fd_set") and drops every TV. adb does not raise
// its open-file limit: the server keeps the one it inherited from the adb
// client that started it, ours, and below 1024 connects fail with "Too many
// open files" first. The program never raises its own limit for adb.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/adb/adb_error.h"

namespace tarsel {

inline constexpr std::size_t kAdbSelectLimit = 1024;
// Descriptors the server keeps besides its TVs: its own files and
// listeners (about 16), and one socket per adb client running at once
// (batches, the console and the survey: up to 32).
inline constexpr std::size_t kAdbServerReserve = 48;

// What to do when adb holds too many TVs, in both refusals: the program
// itself never disconnects a TV.
inline constexpr std::string_view kDisconnectTvsThatAreDone =
    "disconnect TVs that are done (adb disconnect, or restart the adb server)";

// The most devices one server may hold: the lower of FD_SETSIZE and the
// open-file limit it inherits, less the reserve.
std::size_t adb_device_ceiling(std::uint64_t open_file_limit);

// The release in `adb version` ("Version 29.0.6-debian" gives
// "29.0.6-debian"), empty when it names none.
std::string adb_release_of(std::string_view version_stdout);

// The refusal of a connect that would pass the ceiling (ConnectFailed, so
// device_connect answers "connect failed: adb already holds …").
AdbError adb_ceiling_reached(std::size_t held, std::size_t ceiling, std::string_view release);

// True for that refusal, so that the commands that answer a code name it.
bool is_adb_ceiling_refusal(const AdbError& err);

}  // namespace tarsel
