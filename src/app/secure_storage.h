#pragma once
// The sign-in session in the OS secret store: four commands' logic over a
// Keyring. Items: "session" (the record), "access_token" (only deleted),
// "probe" (the once-per-process self-test).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/json.h"
#include "platform/keyring.h"

namespace tarsel {

inline constexpr std::size_t kSessionMaxBytes = 8192;

struct SecureStatus {
  bool persistent = false;
  std::string backend;
  std::optional<std::string> reason;  // "memory_only", "write_failed", "readback_failed"
  Json to_json() const;
};

// Whitespace (SP, TAB, LF, CR), exactly one JSON object, whitespace.
bool is_single_json_object(std::string_view text);

class SecureStorage {
 public:
  explicit SecureStorage(std::unique_ptr<Keyring> keyring) : keyring_(std::move(keyring)) {}
  ~SecureStorage();
  SecureStorage(const SecureStorage&) = delete;
  SecureStorage& operator=(const SecureStorage&) = delete;

  // Each answers its JSON reply or throws CommandError with the code.
  Json get();
  Json set(std::string_view value);
  Json clear();
  // Runs the self-test on the first call only; later calls answer its result.
  SecureStatus status();

  // Runs what the page asks first, get() and then the self-test, on a thread
  // of its own, so that the page's first secure_get and secure_status find
  // them answered. The session read this way stays in this object's memory
  // and is handed to the next get() alone; a set() or clear() before that
  // drops it. Every call waits for the thread first, so the keyring is never
  // used from two threads at once. A second call does nothing.
  void read_ahead();

  Keyring& keyring() { return *keyring_; }

 private:
  // get()'s answer: the reply, or the code it failed with.
  // NOLINTNEXTLINE(bugprone-exception-escape): the implicit moves of a Json member do not throw
  struct ReadAnswer {
    Json reply;
    std::optional<std::string> error;
  };

  Json read_session();
  SecureStatus self_test();
  SecureStatus probe();
  void join_read_ahead();

  std::unique_ptr<Keyring> keyring_;
  std::once_flag probed_;
  SecureStatus status_;
  std::mutex ahead_mutex_;
  std::thread ahead_;
  bool ahead_started_ = false;
  std::optional<ReadAnswer> read_early_;  // written by the thread, read after joining it
};

// The process's storage, over the system keyring for the identifier.
SecureStorage& app_secure_storage();

}  // namespace tarsel
