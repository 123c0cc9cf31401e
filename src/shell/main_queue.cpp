#include "shell/main_queue.h"

namespace tarsel {

MainQueue::MainQueue(GMainContext* context) : context_(context ? context : g_main_context_default()) {}

void MainQueue::post(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  items_.push_back(std::move(fn));
  if (scheduled_) return;
  scheduled_ = true;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &MainQueue::drain, this, nullptr);
  g_source_attach(source, context_);
  g_source_unref(source);
}

gboolean MainQueue::drain(gpointer self) {
  auto* q = static_cast<MainQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(q->mu_);
    batch.swap(q->items_);
    q->scheduled_ = false;
  }
  for (auto& fn : batch) fn();
  return G_SOURCE_REMOVE;
}

}  // namespace tarsel
