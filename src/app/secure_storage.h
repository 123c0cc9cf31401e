#pragma once
// The sign-in session in the OS secret store: four commands' logic over a
// Keyring. Items: "session" (the record), "access_token" (only deleted),
// "probe" (the once-per-process self-test).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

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

  // Each answers its JSON reply or throws CommandError with the code.
  Json get();
  Json set(std::string_view value);
  Json clear();
  // Runs the self-test on the first call only; later calls answer its result.
  SecureStatus status();

  Keyring& keyring() { return *keyring_; }

 private:
  SecureStatus probe();
  std::unique_ptr<Keyring> keyring_;
  std::once_flag probed_;
  SecureStatus status_;
};

// The process's storage, over the system keyring for the identifier.
SecureStorage& app_secure_storage();

}  // namespace tarsel
