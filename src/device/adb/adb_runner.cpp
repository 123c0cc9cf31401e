// One adb run through the platform's child process, its failures in adb's
// words.
#include "device/adb/adb_runner.h"

#include "core/utf8_text.h"
#include "platform/child_process.h"
#include "platform/os_error_message.h"

namespace tarsel {

namespace {

std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

AdbError adb_error_of(const ChildFailure& f, const std::string& label, std::chrono::nanoseconds timeout) {
  using K = ChildFailure::Kind;
  switch (f.kind) {
    case K::start:
    case K::wait: return AdbError::not_available(os_error_message(f.os_error));
    case K::stdin_write: return AdbError::from_errno(f.os_error);
    case K::deadline:
      return AdbError::timeout(
          label, static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
    case K::output_limit:
      return AdbError::io("adb printed more than " + mib(f.limit) + " on " +
                          (f.stream == "stdout" ? "standard output" : "standard error") + "; the run was stopped");
  }
  return AdbError::io("adb run failed");
}

}  // namespace

AdbOutput run_adb_with_timeout(const std::filesystem::path& adb, const std::vector<std::string>& args,
                               std::chrono::nanoseconds timeout, const std::string& label,
                               const AdbRunOptions& options) {
  ChildRequest req;
  req.program = adb;
  req.args = args;
  req.stdin_data = options.stdin_data;
  req.timeout = timeout;
  req.pipe_grace = options.pipe_grace;
  req.stdout_limit = kAdbStdoutLimit;
  req.stderr_limit = kAdbStderrLimit;
  try {
    ChildOutput out = run_child(req);
    return AdbOutput{std::move(out.stdout_bytes), std::move(out.stderr_bytes), out.exit_code};
  } catch (const ChildFailure& f) {
    throw_adb(adb_error_of(f, label, timeout));
  }
}

std::string run_adb_text(const std::filesystem::path& adb, const std::vector<std::string>& args,
                         std::chrono::nanoseconds timeout, const std::string& label, const std::string& serial) {
  AdbOutput out = run_adb_with_timeout(adb, args, timeout, label);
  throw_adb_if(adb_server_failure(out.stderr_bytes));
  std::string text = utf8_lossy(out.stdout_bytes);
  text += utf8_lossy(strip_adb_status_lines(out.stderr_bytes));
  return value_or_throw_adb(classify_adb_output(std::move(text), serial));
}

}  // namespace tarsel
