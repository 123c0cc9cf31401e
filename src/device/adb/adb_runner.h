#pragma once
// Running adb as a short-lived child process with a deadline, and the
// classification of the error messages every operation treats alike.
#include <chrono>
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
  int status = 0;  // as waitpid reports it
  bool exited_zero() const;
};

struct AdbRunOptions {
  // Written to the child's stdin, which is then closed; without it stdin is
  // /dev/null. Never logged.
  std::optional<std::string> stdin_data;
  // How long a stream may stay open after the child ended before it counts
  // as empty.
  std::chrono::milliseconds pipe_grace{5000};
};

// Runs `adb args...` (argv only, no shell; environment inherited). Throws
// AdbFailure: NotAvailable when it cannot start or be waited for, Timeout
// {label, whole seconds} when it outlives `timeout` (it is then killed and
// reaped), Io when writing stdin fails.
AdbOutput run_adb_with_timeout(const std::filesystem::path& adb, const std::vector<std::string>& args,
                               std::chrono::nanoseconds timeout, const std::string& label,
                               const AdbRunOptions& options = {});

// run_adb_with_timeout, then stdout + stderr (status lines dropped) as lossy
// UTF-8, classified (adb_parser.h): a server that did not start is
// NotAvailable, adb's own device errors are thrown. The exit status is not
// looked at.
std::string run_adb_text(const std::filesystem::path& adb, const std::vector<std::string>& args,
                         std::chrono::nanoseconds timeout, const std::string& label,
                         const std::string& serial = "");

}  // namespace tarsel
