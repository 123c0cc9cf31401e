// Batch provisioning against simulated TVs through Debian's adb: N TVs with
// concurrency 8, next to the same pipeline run one TV at a time, in one run.
// Prints the speed-up and how the per-TV time under concurrency compares with
// the single-TV time; asserts nothing about time.
//
//   provision_bench [TVS=32] [CONCURRENCY=8]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/adb/adb_exe.h"
#include "provisioning/launcher/launcher_constants.h"
#include "simtv/sim_fleet.h"
#include "support/test_app.h"

using namespace tarsel;
namespace L = tarsel::launcher;
using Clock = std::chrono::steady_clock;

namespace {

std::string s(std::string_view v) { return std::string(v); }

Json tv_model() {
  return {{"home", "dev.morvane.iptv/.app.MainActivity"},
          {"shell",
           {{s(L::kGrantSecureSettings), ""},
            {s(L::kForceStop), ""},
            {s(L::kPackageListing),
             "  Package [dev.morvane.iptv] (1):\n    versionCode=120 minSdk=21\n    versionName=1.2.0\n"}}},
          {"shell_prefix", {{s(L::kLaunch), "Starting: Intent { }\nStatus: ok\nComplete\n"}}}};
}

double secs(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Sum of the step durations of one result, in seconds.
double tv_secs(const Json& result) {
  double ms = 0;
  for (const auto& st : result["steps"]) ms += st["duration_ms"].get<double>();
  return ms / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 32;
  int concurrency = argc > 2 ? std::atoi(argv[2]) : 8;
  testing::AdbServerEnv env;
  Json tvs = Json::array();
  std::vector<std::string> serials;
  for (int i = 0; i < n; ++i) {
    std::string addr = testing::unique_loopback_host() + ":5555";
    tvs.push_back({{"address", addr}, {"model", tv_model()}});
    serials.push_back(addr);
  }
  testing::SimFleet fleet(Json{{"tvs", tvs}});
  for (const auto& sr : serials) env.adb({"connect", sr});

  testing::TestApp app;
  app.state.store_adb(make_adb_exe(testing::system_adb()));
  auto apk = app.folders.root() / "cache" / "apk" / (std::string(64, 'c') + ".apk");
  std::filesystem::create_directories(apk.parent_path());
  std::ofstream(apk) << R"({"package":"dev.morvane.iptv","versionCode":120})";
  auto job = [&](const std::string& serial) {
    return Json{{"serial", serial}, {"roomId", "r"}, {"roomNumber", "1"}, {"apkPath", apk.string()}, {"apkVersionCode", 120}};
  };
  auto reset = [&] {
    for (const auto& sr : serials) fleet.set(sr, "device_owner", nullptr);
  };
  auto all_ok = [](const Json& results) {
    for (const auto& r : results)
      if (!r["ok"].get<bool>()) return false;
    return true;
  };

  // Warm the adb server once, outside both measurements.
  app.call("provision_batch", Json{{"jobs", Json::array({job(serials[0])})}, {"concurrency", 1}});
  reset();

  double serial_sum = 0, single_tv_sum = 0;
  bool ok = true;
  for (const auto& sr : serials) {
    auto t0 = Clock::now();
    Answer a = app.call("provision_batch", Json{{"jobs", Json::array({job(sr)})}, {"concurrency", 1}});
    serial_sum += secs(Clock::now() - t0);
    ok = ok && a.ok && all_ok(a.value);
    if (a.ok) single_tv_sum += tv_secs(a.value[0]);
  }
  reset();

  Json jobs = Json::array();
  for (const auto& sr : serials) jobs.push_back(job(sr));
  auto t0 = Clock::now();
  Answer batch = app.call("provision_batch", Json{{"jobs", jobs}, {"concurrency", concurrency}});
  double batch_wall = secs(Clock::now() - t0);
  ok = ok && batch.ok && all_ok(batch.value);
  double batch_tv_sum = 0;
  if (batch.ok)
    for (const auto& r : batch.value) batch_tv_sum += tv_secs(r);

  double single = single_tv_sum / n, under_load = batch_tv_sum / n;
  std::printf("TVs %d, concurrency %d, all provisioned: %s\n", n, concurrency, ok ? "yes" : "NO");
  std::printf("one TV at a time: %.2f s in all, %.3f s per TV\n", serial_sum, single);
  std::printf("batch:            %.2f s wall, %.3f s per TV\n", batch_wall, under_load);
  std::printf("speed-up (serial / batch): %.2fx\n", serial_sum / batch_wall);
  std::printf("per-TV time under concurrency / single-TV time: %.2f\n", under_load / single);
  return ok ? 0 : 1;
}
