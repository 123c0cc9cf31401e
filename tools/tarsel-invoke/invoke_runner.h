#pragma once
// Runs commands headlessly through the real capability check and dispatcher,
// in one process with one AppState, printing each command's events and its
// answer as one compact JSON per line.
#include <iosfwd>
#include <string>
#include <vector>

namespace tarsel::tools {

struct InvokeStep {
  std::string command;
  std::string json_args = "{}";
};

struct InvokeOptions {
  std::string window = "main";
  std::vector<InvokeStep> steps;
};

// Parses argv (without the program name). Returns false with `error` set on
// a usage error.
bool parse_invoke_args(const std::vector<std::string>& args, InvokeOptions& out, std::string& error);

// 0 when every command answered ok, 1 when any answered err.
int run_invocations(const InvokeOptions& options, std::ostream& out);

}  // namespace tarsel::tools
