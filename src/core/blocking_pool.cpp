#include "core/blocking_pool.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace tarsel {

namespace {
constexpr auto kIdleExit = std::chrono::seconds(10);
thread_local bool t_on_pool_thread = false;
}  // namespace

BlockingPool::BlockingPool(std::size_t max_threads) : max_threads_(max_threads) {}

BlockingPool::~BlockingPool() {
  std::unique_lock lock(mu_);
  stopping_ = true;
  cv_.notify_all();
  // Workers are detached; they see stopping_ and exit once their job ends.
}

void BlockingPool::post(std::function<void()> job) {
  std::unique_lock lock(mu_);
  queue_.push_back(std::move(job));
  if (idle_ >= queue_.size()) {
    cv_.notify_one();
    return;
  }
  if (threads_ < max_threads_) {
    ++threads_;
    std::thread([this] { worker(); }).detach();
  }
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mu_);
  return threads_;
}

bool BlockingPool::on_pool_thread() { return t_on_pool_thread; }

void BlockingPool::worker() {
  t_on_pool_thread = true;
  std::unique_lock lock(mu_);
  for (;;) {
    while (queue_.empty() && !stopping_) {
      ++idle_;
      bool woke = cv_.wait_for(lock, kIdleExit, [this] { return !queue_.empty() || stopping_; });
      --idle_;
      if (!woke) {
        --threads_;
        return;
      }
    }
    if (queue_.empty()) {
      --threads_;
      return;
    }
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tarsel: a job on the blocking pool failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "tarsel: a job on the blocking pool failed\n");
    }
    lock.lock();
  }
}

BlockingPool& runtime() {
  // Never destroyed: detached workers may still run when the process exits.
  static BlockingPool* pool = new BlockingPool();
  return *pool;
}

std::uint64_t next_task_id() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1);
}

std::string join_error_panicked(std::uint64_t task_id, const std::string* message) {
  std::string s = "task " + std::to_string(task_id) + " panicked";
  if (message) s += " with message \"" + *message + "\"";
  return s;
}

std::string join_error_cancelled(std::uint64_t task_id) { return "task " + std::to_string(task_id) + " was cancelled"; }

}  // namespace tarsel
