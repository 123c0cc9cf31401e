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

// adb's own status lines at the start of its stderr ("* daemon not running;
// starting now at tcp:…", "* daemon started successfully", "adb server
// version (N) doesn't match this client (M); killing...") removed.
std::string_view strip_adb_status_lines(std::string_view stderr_text);

// Unauthorized / Offline / NotFound(serial) for adb's own error messages,
// else the text unchanged.
std::string classify_adb_output(std::string text, const std::string& serial = "");

// run_adb_with_timeout, then stdout + stderr (status lines dropped) as lossy
// UTF-8, classified. The exit status is not looked at.
std::string run_adb_text(const std::filesystem::path& adb, const std::vector<std::string>& args,
                         std::chrono::nanoseconds timeout, const std::string& label,
                         const std::string& serial = "");

}  // namespace tarsel
