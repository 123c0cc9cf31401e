#include "device/downloads/keyed_lock.h"

#include <map>

namespace tarsel {

struct KeyedLock::Entry {
  std::mutex mu;
};

namespace {
std::mutex g_table_mu;
std::map<std::string, std::weak_ptr<KeyedLock::Entry>>& table() {
  static std::map<std::string, std::weak_ptr<KeyedLock::Entry>> t;
  return t;
}
}  // namespace

KeyedLock::KeyedLock(const std::string& key) : key_(key) {
  {
    std::lock_guard g(g_table_mu);
    auto& slot = table()[key_];
    entry_ = slot.lock();
    if (!entry_) {
      entry_ = std::make_shared<Entry>();
      slot = entry_;
    }
  }
  lock_ = std::unique_lock(entry_->mu);
}

KeyedLock::~KeyedLock() {
  lock_.unlock();
  std::lock_guard g(g_table_mu);
  entry_.reset();
  auto it = table().find(key_);
  if (it != table().end() && it->second.expired()) table().erase(it);
}

}  // namespace tarsel
