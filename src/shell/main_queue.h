#pragma once
// One FIFO of work for the GTK main thread. Answers and events of every
// command go through it, so a command's events reach the page before its
// answer. post() is callable from any thread.
#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace tarsel {

class MainQueue {
 public:
  explicit MainQueue(GMainContext* context = nullptr);  // nullptr: the default context
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  void post(std::function<void()> fn);

 private:
  static gboolean drain(gpointer self);
  GMainContext* context_;
  std::mutex mu_;
  std::deque<std::function<void()>> items_;
  bool scheduled_ = false;
};

}  // namespace tarsel
