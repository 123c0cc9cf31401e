#pragma once
// Running a program as a short-lived child process: argument vector only
// (no shell), environment inherited, no other descriptor of ours leaked,
// standard output and error collected up to a bound, a deadline, and the
// child's whole process group killed and the child reaped on every way out.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarsel {

struct ChildRequest {
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program name
  // Written to the child's stdin, which is then closed; without it stdin is
  // the null device.
  std::optional<std::string> stdin_data;
  std::chrono::nanoseconds timeout{std::chrono::seconds(30)};
  // How long a stream may stay open after the child ended (a background
  // process it left holds it) before it counts as empty.
  std::chrono::milliseconds pipe_grace{5000};
  // Past either bound the run is ended (output_limit).
  std::size_t stdout_limit = 64u << 20;
  std::size_t stderr_limit = 1u << 20;
};

struct ChildOutput {
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::optional<int> exit_code;  // none when a signal ended it
  bool exited_zero() const { return exit_code == 0; }
};

// Why a run gave no output; thrown by run_child.
struct ChildFailure : std::exception {
  enum class Kind : std::uint8_t {
    start,         // the program could not be started (os_error)
    wait,          // waiting for it failed (os_error)
    stdin_write,   // writing its stdin failed (os_error)
    deadline,      // it outlived the timeout
    output_limit,  // a stream passed its bound (stream: "stdout" or "stderr", limit)
  };
  Kind kind = Kind::start;
  int os_error = 0;
  std::string stream;
  std::size_t limit = 0;

  const char* what() const noexcept override { return "child process failed"; }
};

// Blocks the calling thread until the child ended or was killed; throws
// ChildFailure when there is no output to give. The child
// leads a process group of its own, so what it starts (a wrapper script's
// adb, a pipe-holding helper) ends with it; a program that leaves the group
// (adb's server does) is not touched.
ChildOutput run_child(const ChildRequest& request);

}  // namespace tarsel
