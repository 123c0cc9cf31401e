#pragma once
// Running adb as a short-lived child process with a deadline, and the
// classification of the error messages every operation treats alike.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/adb/adb_error.h"
#include "device/adb/adb_parser.h"

namespace tarsel {

struct AdbOutput {
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::optional<int> exit_code;  // none when a signal ended it
  bool exited_zero() const { return exit_code == 0; }
};

// What one run may print: a screen capture fits many times over; an adb
// that prints without end is stopped there instead of filling memory.
inline constexpr std::size_t kAdbStdoutLimit = 64u << 20;
inline constexpr std::size_t kAdbStderrLimit = 1u << 20;

struct AdbRunOptions {
  // Written to the child's stdin, which is then closed; without it stdin is
  // /dev/null. Never logged.
  std::optional<std::string> stdin_data;
  // How long a stream may stay open after the child ended before it counts
  // as empty.
  std::chrono::milliseconds pipe_grace{5000};
};

// Runs `adb args...` (run_child: argv only, no shell, environment
// inherited, its process group killed and the child reaped on every way
// out). Throws AdbFailure: NotAvailable when it cannot start or be waited
// for, Timeout {label, whole seconds} when it outlives `timeout`, Io when
// writing stdin fails or a stream passes its limit.
AdbOutput run_adb_with_timeout(const std::filesystem::path& adb, const std::vector<std::string>& args,
                               std::chrono::nanoseconds timeout, const std::string& label,
                               const AdbRunOptions& options = {});

// run_adb_with_timeout, then stdout + stderr (status lines dropped) as lossy
// UTF-8, classified (adb_parser.h): a server that did not start is
// NotAvailable, adb's own device errors are thrown. The exit status is not
// looked at.
std::string run_adb_text(const std::filesystem::path& adb, const std::vector<std::string>& args,
                         std::chrono::nanoseconds timeout, const std::string& label, const std::string& serial = "");

}  // namespace tarsel
