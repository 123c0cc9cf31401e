#pragma once
// Running one piece of work per input on the blocking pool, at most P at a
// time, admitted strictly in input order, with the results in input order.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "core/blocking_pool.h"

namespace tarsel {

// P = max(1, min(concurrency, 8)).
std::size_t batch_permits(std::uint64_t concurrency);

// Permits handed out first come, first served by ticket: ticket i is admitted
// once fewer than P tickets before it are still running. Waiting happens on
// the waiter's own pool thread, and the pool grows, so the running jobs never
// wait for a thread.
class OrderedPermits {
 public:
  explicit OrderedPermits(std::size_t permits) : permits_(permits) {}
  void acquire(std::size_t ticket) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return ticket < permits_ + released_; });
  }
  void release() {
    {
      std::lock_guard lock(mu_);
      ++released_;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::size_t permits_;
  std::size_t released_ = 0;
};

// Runs work(i) for every i < n, at most `permits` at once, each as one pool
// job admitted in index order. A job that throws, or whose pool job fails,
// yields fallback(i); the result vector always has n entries in index order.
// `on_done(i, result)` runs on the job's thread while it still holds its permit.
template <typename T>
std::vector<T> run_ordered_batch(std::size_t n, std::size_t permits, const std::function<T(std::size_t)>& work,
                                 const std::function<T(std::size_t)>& fallback,
                                 const std::function<void(std::size_t, const T&)>& on_done = {}) {
  auto gate = std::make_shared<OrderedPermits>(permits);
  std::vector<JoinHandle<T>> handles;
  handles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    handles.push_back(blocking_pool_spawn([gate, i, work, fallback, on_done]() -> T {
      gate->acquire(i);
      struct Release {
        OrderedPermits& g;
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
  }
  std::vector<T> results;
  results.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    try {
      results.push_back(handles[i].get());
    } catch (...) {
      results.push_back(fallback(i));
    }
  }
  return results;
}

}  // namespace tarsel
