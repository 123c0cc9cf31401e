#pragma once
// The OS secret store, as the secure-storage commands see it: generic
// password items named by a service (fixed per keyring) and an account.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tarsel {

enum class KeyringError { unavailable, read_failed, write_failed, delete_failed, too_large };

// "unavailable", "read_failed", ... : the text the commands answer.
std::string_view keyring_error_code(KeyringError e);

// What a read gives: the stored bytes (nullopt: nothing stored), or a failure.
using KeyringRead = Result<std::optional<std::string>, KeyringError>;
// What a write or a removal gives: ok, or a failure.
using KeyringDone = Result<void, KeyringError>;

class Keyring {
 public:
  virtual ~Keyring() = default;
  // Whether an item for the account can be addressed at all.
  virtual bool can_address(std::string_view account) = 0;
  virtual KeyringRead get(std::string_view account) = 0;
  // Creates or replaces the item.
  virtual KeyringDone set(std::string_view account, std::string_view bytes) = 0;
  // Removes the item; a missing item is success.
  virtual KeyringDone remove(std::string_view account) = 0;
  // True when the store keeps items in memory only (lost at logout).
  virtual bool memory_only() = 0;
  // The backend's name in the status answer.
  virtual std::string backend_name() const = 0;
};

// The platform's secret store for items of this service (on Linux the
// Secret Service through libsecret).
std::unique_ptr<Keyring> make_system_keyring(std::string service);

}  // namespace tarsel
