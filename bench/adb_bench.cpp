// What running adb through the program costs: `device_list` ×50 and
// `device_props` ×20 through the dispatcher, next to the same adb invocations
// in a shell loop, against simulated TVs behind Debian's adb; and what the
// simulated TV's TCP_NODELAY changes (the same `device_props` against a TV
// that keeps Nagle's algorithm on). Ours and baseline alternate in rounds of
// one run. Prints table rows (bench_row.h); asserts nothing about time.
//
//   adb_bench [ROUNDS=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_row.h"
#include "device/adb/adb_exe.h"
#include "simtv/sim_fleet.h"
#include "support/test_app.h"

using namespace tarsel;
using Clock = std::chrono::steady_clock;

namespace {

double timed(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A shell loop running `body` (adb invocations) `times` times.
void shell_loop(int times, const std::string& body) {
  const std::string script =
      "i=0; while [ $i -lt " + std::to_string(times) + " ]; do " + body + " >/dev/null 2>&1; i=$((i+1)); done";
  const std::string command = "sh -c '" + script + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "adb_bench: the shell loop failed\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  testing::AdbServerEnv env;
  const std::string tv = testing::unique_loopback_host() + ":5555";
  const std::string nagle_tv = testing::unique_loopback_host() + ":5555";
  testing::SimFleet fleet(Json{{"tvs", Json::array({{{"address", tv}}, {{"address", nagle_tv}, {"nagle", true}}})}});
  env.adb({"connect", tv});
  env.adb({"connect", nagle_tv});

  testing::TestApp app;
  const std::string adb = testing::system_adb().string();
  app.state.store_adb(make_adb_exe(adb));
  bool ok = true;
  auto call = [&](const char* command, const Json& args) {
    auto a = app.call(command, args);
    ok = ok && a.ok;
  };
  const char* props[] = {"ro.serialno", "ro.product.model", "ro.product.manufacturer", "ro.build.version.release",
                         "ro.build.version.sdk"};
  auto props_loop_body = [&](const std::string& serial) {
    std::string body;
    for (const char* p : props)
      body += (body.empty() ? "" : " >/dev/null 2>&1; ") + adb + " -s " + serial + " shell getprop " + p;
    return body;
  };

  std::vector<double> list_ours, list_sh, props_ours, props_sh, props_nagle;
  for (int r = 0; r < rounds; ++r) {
    list_ours.push_back(timed([&] {
      for (int i = 0; i < 50; ++i) call("device_list", Json::object());
    }));
    list_sh.push_back(timed([&] { shell_loop(50, adb + " devices -l"); }));
    props_ours.push_back(timed([&] {
      for (int i = 0; i < 20; ++i) call("device_props", {{"serial", tv}});
    }));
    props_sh.push_back(timed([&] { shell_loop(20, props_loop_body(tv)); }));
    if (r == 0) {  // about 5 s a round; once is enough to show 40 ms a command
      props_nagle.push_back(timed([&] {
        for (int i = 0; i < 20; ++i) call("device_props", {{"serial", nagle_tv}});
      }));
    }
  }
  auto row = [](const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    bench::print_row(what, bench::duration(median(a)), bench::duration(median(b)), median(a) / median(b));
  };
  row("adb run overhead: device_list x50 through the program vs adb devices -l x50 in a shell loop", list_ours,
      list_sh);
  row("adb run overhead: device_props x20 through the program vs its 100 adb shell getprop in a shell loop", props_ours,
      props_sh);
  row("simulated TV's TCP_NODELAY: device_props x20 against a TV with it vs one with Nagle's algorithm on", props_ours,
      props_nagle);
  if (!ok) std::fprintf(stderr, "adb_bench: a command failed\n");
  return ok ? 0 : 1;
}
