#pragma once
// One in flight per key: a process-wide mutex per key (a file or folder
// path), created on first use and dropped when its last holder leaves.
#include <memory>
#include <mutex>
#include <string>

namespace tarsel {

class KeyedLock {
 public:
  struct Entry;
  // Blocks until no other holder of `key` is left.
  explicit KeyedLock(const std::string& key);
  ~KeyedLock();
  KeyedLock(const KeyedLock&) = delete;
  KeyedLock& operator=(const KeyedLock&) = delete;

 private:
  std::string key_;
  std::shared_ptr<Entry> entry_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace tarsel
