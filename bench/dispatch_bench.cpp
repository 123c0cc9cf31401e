// The dispatch path: a sync command's round trip, and an async command from
// dispatch to answer, through the capability check as the shell calls it.
#include <benchmark/benchmark.h>

#include <future>

#include "support/test_app.h"

namespace {

tarsel::testing::TestApp& app() {
  static tarsel::testing::TestApp a;
  return a;
}

void BM_SyncRoundTrip(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app().call("app_version"));
}
BENCHMARK(BM_SyncRoundTrip);

void BM_AsyncDispatchToAnswer(benchmark::State& state) {
  // self_update_download reads its arguments and answers on the runtime.
  tarsel::Json args = {{"url", "https://example.invalid/x"}, {"sha256", ""}, {"sizeBytes", 0}};
  for (auto _ : state) benchmark::DoNotOptimize(app().call("self_update_download", args));
}
BENCHMARK(BM_AsyncDispatchToAnswer);

}  // namespace

BENCHMARK_MAIN();
