#pragma once
// Running one piece of work per input on the blocking pool, at most P at a
// time, admitted strictly in input order, with the results in input order.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/blocking_pool.h"

namespace tarsel {

// P = max(1, min(concurrency, 8)).
std::size_t batch_permits(std::uint64_t concurrency);

// A counting semaphore of P permits.
class BatchPermits {
 public:
  explicit BatchPermits(std::size_t permits) : free_(permits) {}
  void acquire() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return free_ > 0; });
    --free_;
  }
  void release() {
    {
      std::lock_guard lock(mu_);
      ++free_;
    }
    cv_.notify_one();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::size_t free_;
};

// Runs work(i) for every i < n, at most `permits` at once, admitted in index
// order. The caller takes each permit before that input's pool job is
// posted, so an input waiting for its turn holds no thread: a batch of any
// size uses at most `permits` pool threads besides the caller's own, and
// other commands keep theirs. A job that throws, or whose pool job fails,
// yields fallback(i); the result vector always has n entries in index
// order. `on_done(i, result)` runs on the job's thread while it still holds
// its permit.
template <typename T>
std::vector<T> run_ordered_batch(std::size_t n, std::size_t permits, const std::function<T(std::size_t)>& work,
                                 const std::function<T(std::size_t)>& fallback,
                                 const std::function<void(std::size_t, const T&)>& on_done = {}) {
  auto gate = std::make_shared<BatchPermits>(permits);
  std::vector<std::optional<JoinHandle<T>>> handles(n);
  for (std::size_t i = 0; i < n; ++i) {
    gate->acquire();
    try {
      handles[i].emplace(blocking_pool_spawn([gate, i, work, fallback, on_done]() -> T {
        struct Release {
          BatchPermits& g;
          ~Release() { g.release(); }
        } release{*gate};
        T out = [&]() -> T {
          try {
            return work(i);
          } catch (...) {
            return fallback(i);
          }
        }();
        if (on_done) on_done(i, out);
        return out;
      }));
    } catch (...) {
      gate->release();  // never posted: its TV gets the fallback below
    }
  }
  std::vector<T> results;
  results.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    try {
      if (!handles[i]) throw std::runtime_error("not started");
      results.push_back(handles[i]->get());
    } catch (...) {
      results.push_back(fallback(i));
    }
  }
  return results;
}

}  // namespace tarsel
