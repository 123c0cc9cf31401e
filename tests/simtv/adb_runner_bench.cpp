// Time per "adb -s TV shell true" through AdbExe, next to the same adb run
// started directly, against one simulated TV, interleaved in one run. Prints
// the mean of each and their ratio; asserts nothing about time.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "device/adb/adb_exe.h"
#include "simtv/sim_fleet.h"

using namespace tarsel;
using namespace tarsel::testing;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 50;
  AdbServerEnv env;
  std::string host = unique_loopback_host();
  SimFleet fleet(Json{{"tvs", Json::array({Json{{"address", host + ":5555"}}})}});
  std::string serial = host + ":5555";
  env.adb({"connect", serial});
  auto exe = make_adb_exe(system_adb());
  exe->adb_shell_auto(serial, "true");  // warm up
  double ours = 0, direct = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    exe->adb_shell_auto(serial, "true");
    auto t1 = Clock::now();
    run_capture(system_adb(), {"-s", serial, "shell", "true"});
    auto t2 = Clock::now();
    ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
    direct += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  std::printf("runs %d: AdbExe %.2f ms/run, adb direct %.2f ms/run, ratio %.3f\n", runs, ours / runs, direct / runs,
              ours / direct);
  return 0;
}
