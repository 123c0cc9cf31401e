#pragma once
// The process-wide runtime: one elastic pool of threads on which every
// asynchronous command and every piece of blocking work runs. It grows on
// demand (an idle thread is reused, else a new one starts) up to a large
// cap, so dozens of commands blocked for minutes on adb never starve each
// other; idle threads exit after a while.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <type_traits>

#include "core/command_error.h"

namespace tarsel {

class BlockingPool {
 public:
  explicit BlockingPool(std::size_t max_threads = 1024);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Runs `job` on a pool thread. Never blocks the caller.
  void post(std::function<void()> job);

  std::size_t thread_count() const;

  // True on a thread of any BlockingPool.
  static bool on_pool_thread();

 private:
  void worker();

  const std::size_t max_threads_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// The shared runtime, created on first use (thread-safe, once per process).
BlockingPool& runtime();

// The failure of a blocking job, in the words the front end receives.
class JoinError : public CommandError {
 public:
  using CommandError::CommandError;
};

// "task N panicked with message \"...\"", "task N panicked", "task N was cancelled".
std::string join_error_panicked(std::uint64_t task_id, const std::string* message);
std::string join_error_cancelled(std::uint64_t task_id);

std::uint64_t next_task_id();

// Calls `fn` and returns its value. A CommandError leaves unchanged: it is
// the job's answer. Anything else the job throws becomes JoinError in the
// runtime's words for task `id` (its text carries the exception's message).
template <typename F>
decltype(auto) with_join_errors(std::uint64_t id, F&& fn) {
  try {
    return std::forward<F>(fn)();
  } catch (const CommandError&) {
    throw;
  } catch (const std::future_error&) {
    throw JoinError(join_error_cancelled(id));
  } catch (const std::exception& e) {
    std::string msg = e.what();
    throw JoinError(join_error_panicked(id, &msg));
  } catch (...) {
    throw JoinError(join_error_panicked(id, nullptr));
  }
}

// A handle to one blocking job. get() waits and returns the job's value; it
// rethrows a CommandError the job threw, and throws JoinError for anything
// else. Dropping the handle leaves the job running.
template <typename T>
class JoinHandle {
 public:
  JoinHandle(std::uint64_t id, std::future<T> f) : id_(id), fut_(std::move(f)) {}
  std::uint64_t id() const { return id_; }
  T get() {
    return with_join_errors(id_, [this]() -> T { return fut_.get(); });
  }
  bool ready() const { return fut_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

 private:
  std::uint64_t id_;
  std::future<T> fut_;
};

// Runs `fn` as one job on the runtime's blocking pool.
template <typename F>
auto blocking_pool_spawn(F&& fn) -> JoinHandle<std::invoke_result_t<std::decay_t<F>>> {
  using T = std::invoke_result_t<std::decay_t<F>>;
  auto task = std::make_shared<std::packaged_task<T()>>(std::forward<F>(fn));
  std::uint64_t id = next_task_id();
  auto fut = task->get_future();
  runtime().post([task] { (*task)(); });
  return JoinHandle<T>(id, std::move(fut));
}

// Runs `fn` as one blocking job and waits for it: its value, a CommandError
// it threw, or JoinError. A caller that already is a pool thread runs `fn`
// itself (a second hop would only add a thread switch and a wait).
template <typename F>
auto run_blocking(F&& fn) -> std::invoke_result_t<std::decay_t<F>> {
  using T = std::invoke_result_t<std::decay_t<F>>;
  if (BlockingPool::on_pool_thread()) {
    std::decay_t<F> job(std::forward<F>(fn));
    return with_join_errors(next_task_id(), [&]() -> T { return job(); });
  }
  return blocking_pool_spawn(std::forward<F>(fn)).get();
}

}  // namespace tarsel
