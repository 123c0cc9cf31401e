// tarsel-invoke: drives the backend's commands without a window.
//   tarsel-invoke [--window LABEL] COMMAND [JSON-ARGS] [COMMAND [JSON-ARGS]]...
#include <cstdlib>

#include <cstdio>
#include <iostream>

#include "invoke_runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tarsel::tools::InvokeOptions options;
  std::string error;
  if (!tarsel::tools::parse_invoke_args(args, options, error)) {
    std::cerr << "tarsel-invoke: " << error << "\n"
              << "usage: tarsel-invoke [--window LABEL] COMMAND [JSON-ARGS] [COMMAND [JSON-ARGS]]...\n";
    return 2;
  }
  int status = tarsel::tools::run_invocations(options, std::cout);
  std::cout.flush();
  std::fflush(nullptr);
  // Pool threads may still be parked; leave without running destructors.
  std::_Exit(status);
}
