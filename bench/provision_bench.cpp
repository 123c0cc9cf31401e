// Batch provisioning against simulated TVs through Debian's adb. For 8, 32
// and 64 TVs at concurrency 1, 4 and 8: `provision_batch` next to the same
// adb command sequence (recorded from the program for one TV) run by
// `xargs -P`; the per-TV time inside a batch next to one TV alone; and one TV
// alone against a simulated TV that keeps Nagle's algorithm on. Ours and
// baseline alternate in one run. Prints table rows (bench_row.h); asserts
// nothing about time. A batch of 1,024 TVs goes over as many adb servers,
// each on its own port, as keeps every one below the most it holds
// (adb_ceiling.h): one adb server falls over at about a thousand.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_row.h"
#include "device/adb/adb_ceiling.h"
#include "device/adb/adb_exe.h"
#include "platform/process_limits.h"
#include "provisioning/launcher/launcher_constants.h"
#include "simtv/sim_fleet.h"
#include "support/test_app.h"

using namespace tarsel;
namespace L = tarsel::launcher;
namespace fs = std::filesystem;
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

double secs_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Sum of the step durations of one result, in seconds.
double tv_secs(const Json& result) {
  double ms = 0;
  for (const auto& st : result["steps"]) ms += st["duration_ms"].get<double>();
  return ms / 1000.0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string shell_quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// An adb that notes each invocation's arguments (NUL-separated, one record
// per line) before running Debian's adb.
fs::path recording_adb(const fs::path& dir, const fs::path& log) {
  const fs::path exe = dir / "adb";
  std::ofstream(exe) << "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; printf '\\n'; } >> "
                     << shell_quote(log.string()) << "\nexec " << shell_quote(testing::system_adb().string())
                     << " \"$@\"\n";
  fs::permissions(exe, fs::perms::owner_all);
  return exe;
}

std::vector<std::vector<std::string>> read_records(const fs::path& log) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(log, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> args;
    std::string arg;
    for (char c : line) {
      if (c == '\0') {
        args.push_back(arg);
        arg.clear();
      } else {
        arg += c;
      }
    }
    out.push_back(std::move(args));
  }
  return out;
}

// An adb for a server of its own: Debian's adb with its own port and HOME.
fs::path adb_for_server(const fs::path& dir, std::uint16_t port) {
  fs::create_directories(dir / "home");
  const fs::path exe = dir / "adb";
  std::ofstream(exe) << "#!/bin/sh\nHOME=" << shell_quote((dir / "home").string())
                     << " ANDROID_ADB_SERVER_PORT=" << port << " exec " << shell_quote(testing::system_adb().string())
                     << " \"$@\"\n";
  fs::permissions(exe, fs::perms::owner_all);
  return exe;
}

// A cached APK the batch accepts, in `app`'s cache.
fs::path cached_apk(testing::TestApp& app) {
  auto apk = app.folders.root() / "cache" / "apk" / (std::string(64, 'c') + ".apk");
  fs::create_directories(apk.parent_path());
  std::ofstream(apk) << R"({"package":"dev.morvane.iptv","versionCode":120})";
  return apk;
}

struct Bench {
  testing::SimFleet& fleet;
  testing::TestApp& app;
  fs::path apk;
  fs::path scripts;
  std::vector<std::vector<std::string>> sequence;  // recorded for `recorded_serial`
  std::string recorded_serial;
  fs::path adb = testing::system_adb();  // what the xargs baseline runs
  bool ok = true;

  Json job(const std::string& serial) const {
    return Json{
        {"serial", serial}, {"roomId", "r"}, {"roomNumber", "1"}, {"apkPath", apk.string()}, {"apkVersionCode", 120}};
  }
  void reset(const std::vector<std::string>& serials) {
    for (const auto& sr : serials) fleet.set(sr, "device_owner", nullptr);
  }
  // Wall time of one batch; the per-TV step times go to `per_tv`.
  double ours(const std::vector<std::string>& serials, int concurrency, std::vector<double>* per_tv = nullptr) {
    reset(serials);
    Json jobs = Json::array();
    for (const auto& sr : serials) jobs.push_back(job(sr));
    const auto t0 = Clock::now();
    Answer a = app.call("provision_batch", Json{{"jobs", jobs}, {"concurrency", concurrency}});
    const double wall = secs_since(t0);
    if (!a.ok) std::fprintf(stderr, "provision_batch failed: %s\n", a.value.dump().c_str());
    ok = ok && a.ok;
    if (a.ok) {
      for (const auto& r : a.value) {
        if (!r["ok"].get<bool>()) std::fprintf(stderr, "a TV failed: %s\n", r.dump().substr(0, 600).c_str());
        ok = ok && r["ok"].get<bool>();
        if (per_tv) per_tv->push_back(tv_secs(r));
      }
    }
    return wall;
  }
  // Wall time of the recorded adb sequence for every TV, run by xargs -P.
  double xargs(const std::vector<std::string>& serials, int concurrency) {
    reset(serials);
    fs::remove_all(scripts);
    fs::create_directories(scripts);
    const fs::path list = scripts / "list";
    std::ofstream names(list);
    for (std::size_t i = 0; i < serials.size(); ++i) {
      const fs::path script = scripts / ("tv" + std::to_string(i) + ".sh");
      std::ofstream out(script);
      for (const auto& args : sequence) {
        out << shell_quote(adb.string());
        for (const auto& a : args) out << ' ' << shell_quote(a == recorded_serial ? serials[i] : a);
        out << " >/dev/null 2>&1\n";
      }
      names << script.string() << '\n';
    }
    names.close();
    const std::string command = "xargs -P " + std::to_string(concurrency) + " -n 1 sh < " + shell_quote(list.string());
    const auto t0 = Clock::now();
    const int status = std::system(command.c_str());
    if (status != 0) std::fprintf(stderr, "xargs failed (status %d)\n", status);
    ok = ok && status == 0;
    return secs_since(t0);
  }
};

// 1,024 TVs at concurrency 8 on each of as many adb servers as their ceiling
// asks for, all servers at once, against the same adb commands run by
// `xargs -P 8` per server, all at once. Each server has its own port, HOME
// and fleet, and its own program state (one backend runs one server).
bool thousand_tvs(const Bench& recorded) {
  constexpr std::size_t kTvs = 1024;
  const std::size_t ceiling = adb_device_ceiling(open_file_limit());
  if (ceiling == 0) {
    std::fprintf(stderr, "1,024 TVs: the open-file limit leaves adb no room for a TV\n");
    return false;
  }
  const std::size_t servers = (kTvs + ceiling - 1) / ceiling;
  struct Server {
    fs::path adb;
    std::vector<std::string> serials;
    std::unique_ptr<testing::SimFleet> fleet;
    std::unique_ptr<testing::TestApp> app;
    std::unique_ptr<Bench> bench;
  };
  std::vector<Server> site(servers);
  bool ok = true;
  for (std::size_t k = 0; k < servers; ++k) {
    Server& sv = site[k];
    sv.app = std::make_unique<testing::TestApp>();
    sv.adb = adb_for_server(sv.app->dir.path() / "server", testing::free_loopback_port());
    testing::run_capture(sv.adb, {"start-server"});
    Json tvs = Json::array();
    for (std::size_t i = k; i < kTvs; i += servers) {
      sv.serials.push_back(testing::unique_loopback_host() + ":5555");
      tvs.push_back({{"address", sv.serials.back()}, {"model", tv_model()}});
    }
    sv.fleet = std::make_unique<testing::SimFleet>(Json{{"tvs", tvs}});
    std::atomic<std::size_t> next{0};
    std::vector<std::future<void>> connecting;
    for (int w = 0; w < 16; ++w)
      connecting.push_back(std::async(std::launch::async, [&] {
        for (std::size_t i; (i = next++) < sv.serials.size();) testing::run_capture(sv.adb, {"connect", sv.serials[i]});
      }));
    for (auto& c : connecting) c.get();
    sv.app->state.store_adb(make_adb_exe(sv.adb));
    Answer listed = sv.app->call("device_list");
    if (!listed.ok || listed.value.size() != sv.serials.size()) {
      std::fprintf(stderr, "server %zu lists %s\n", k,
                   listed.ok ? std::to_string(listed.value.size()).c_str() : listed.error_text().c_str());
      ok = false;
    }
    sv.bench = std::make_unique<Bench>(Bench{*sv.fleet, *sv.app, cached_apk(*sv.app), sv.app->dir.path() / "xargs",
                                             recorded.sequence, recorded.recorded_serial, sv.adb});
  }
  // Every server at once; the wall time until the last one is done.
  const auto all_at_once = [&](auto run) {
    const auto t0 = Clock::now();
    std::vector<std::future<double>> runs;
    for (auto& sv : site) runs.push_back(std::async(std::launch::async, [&sv, &run] { return run(*sv.bench, sv); }));
    for (auto& r : runs) r.get();
    return secs_since(t0);
  };
  const double ours = all_at_once([](Bench& b, const Server& sv) { return b.ours(sv.serials, 8); });
  const double base = all_at_once([](Bench& b, const Server& sv) { return b.xargs(sv.serials, 8); });
  bench::print_row("provision_batch of 1,024 TVs over " + std::to_string(servers) + " adb servers (" +
                       std::to_string(site[0].serials.size()) + " TVs each, ceiling " + std::to_string(ceiling) +
                       ") at concurrency 8 each vs the same adb commands by xargs -P 8 each",
                   bench::duration(ours), bench::duration(base), ours / base);
  // adb 29's server does not end while its TVs go away: it ends first.
  for (auto& sv : site) {
    ok = ok && sv.bench->ok;
    testing::run_capture(sv.adb, {"kill-server"});
  }
  return ok;
}

}  // namespace

int main() {
  testing::AdbServerEnv env;
  const int most = 64;
  Json tvs = Json::array();
  std::vector<std::string> serials;
  for (int i = 0; i < most; ++i) {
    std::string addr = testing::unique_loopback_host() + ":5555";
    tvs.push_back({{"address", addr}, {"model", tv_model()}});
    serials.push_back(addr);
  }
  const std::string nagle_tv = testing::unique_loopback_host() + ":5555";
  tvs.push_back({{"address", nagle_tv}, {"model", tv_model()}, {"nagle", true}});
  testing::SimFleet fleet(Json{{"tvs", tvs}});
  for (const auto& sr : serials) env.adb({"connect", sr});
  env.adb({"connect", nagle_tv});

  testing::TestApp app;
  Bench b{fleet, app, cached_apk(app), app.dir.path() / "xargs", {}, serials[0]};

  // The adb command sequence of one TV, recorded through a noting adb.
  {
    const fs::path log = app.dir.path() / "adb-calls";
    app.state.store_adb(make_adb_exe(recording_adb(app.dir.path(), log)));
    b.ours({serials[0]}, 1);
    b.sequence = read_records(log);
  }
  app.state.store_adb(make_adb_exe(testing::system_adb()));

  // One TV alone (also warming the adb server), with and without Nagle.
  std::vector<double> alone_wall, alone_steps, nagle_wall;
  for (int r = 0; r < 3; ++r) {
    alone_wall.push_back(b.ours({serials[0]}, 1, &alone_steps));
    nagle_wall.push_back(b.ours({nagle_tv}, 1));
  }
  bench::print_row("simulated TV's TCP_NODELAY: one TV provisioned, TV with it vs one with Nagle's algorithm on",
                   bench::duration(median(alone_wall)), bench::duration(median(nagle_wall)),
                   median(alone_wall) / median(nagle_wall));
  const double alone = median(alone_steps);

  for (int n : {8, 32, 64}) {
    const std::vector<std::string> batch(serials.begin(), serials.begin() + n);
    for (int c : {1, 4, 8}) {
      std::vector<double> per_tv;
      const double ours = b.ours(batch, c, &per_tv);
      const double base = b.xargs(batch, c);
      bench::print_row("provision_batch of " + std::to_string(n) + " TVs at concurrency " + std::to_string(c) +
                           " vs the same adb commands by xargs -P " + std::to_string(c),
                       bench::duration(ours), bench::duration(base), ours / base);
      if (c == 8) {
        double sum = 0;
        for (double t : per_tv) sum += t;
        const double mean = sum / static_cast<double>(per_tv.size());
        bench::print_row("per-TV time in a batch of " + std::to_string(n) + " at concurrency 8 vs one TV alone",
                         bench::duration(mean), bench::duration(alone), mean / alone);
      }
    }
  }

  const bool site_ok = thousand_tvs(b);
  if (!b.ok || !site_ok) std::fprintf(stderr, "provision_bench: a provisioning run failed\n");
  return b.ok && site_ok ? 0 : 1;
}
