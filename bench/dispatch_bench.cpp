// The dispatch path: a sync command's round trip on the calling thread, and
// an async command from dispatch to answer on the runtime, each through the
// capability check as the shell calls it, next to calling the same handler
// directly; alternating rounds of one run. Prints table rows (bench_row.h);
// asserts nothing about time.
//
//   dispatch_bench [ROUNDS=7]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/commands/handlers.h"
#include "bench_row.h"
#include "core/command_error.h"
#include "selfupdate/commands/handlers.h"
#include "support/test_app.h"

using namespace tarsel;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds per call of `f`, over about 100 ms.
double per_call(const std::function<void()>& f) {
  std::size_t n = 0;
  const auto t0 = Clock::now();
  while (Clock::now() - t0 < std::chrono::milliseconds(100)) {
    for (int i = 0; i < 50; ++i) f();
    n += 50;
  }
  return std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(n);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  testing::TestApp app;
  const AppHandle handle{&app.state, &app.events, &app.folders};
  // self_update_download reads its arguments and answers on the runtime.
  const Json download_args = {{"url", "https://example.invalid/x"}, {"sha256", ""}, {"sizeBytes", 0}};

  struct Row {
    const char* what;
    std::function<void()> ours, direct;
    std::vector<double> a, b;
  };
  std::vector<Row> rows;
  rows.push_back({"dispatch round trip, sync command (app_version): dispatcher vs the handler called directly",
                  [&] { app.call("app_version"); },
                  [&] {
                    CommandContext ctx("app_version", Json::object(), "main", handle);
                    commands::app_version(ctx);
                  },
                  {},
                  {}});
  rows.push_back(
      {"dispatch round trip, async command on the runtime (self_update_download): dispatcher vs the "
       "handler called directly",
       [&] { app.call("self_update_download", download_args); },
       [&] {
         CommandContext ctx("self_update_download", download_args, "main", handle);
         try {
           commands::self_update_download(ctx);
         } catch (const CommandError&) {
         }
       },
       {},
       {}});
  for (int r = 0; r < rounds; ++r) {
    for (auto& row : rows) {
      row.a.push_back(per_call(row.ours));
      row.b.push_back(per_call(row.direct));
    }
  }
  for (auto& row : rows) {
    const double a = median(row.a), b = median(row.b);
    bench::print_row(row.what, bench::figure(a * 1e6, "µs"), bench::figure(b * 1e6, "µs"), a / b);
  }
  return 0;
}
