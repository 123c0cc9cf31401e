#pragma once
// The OS secret store, as the secure-storage commands see it: generic
// password items named by a service (fixed per keyring) and an account.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarsel {

enum class KeyringError { unavailable, read_failed, write_failed, delete_failed, too_large };

// "unavailable", "read_failed", ... : the text the commands answer.
std::string_view keyring_error_code(KeyringError e);

// What a read gives: the stored bytes, nothing stored, or a failure.
struct KeyringRead {
  std::optional<std::string> bytes;    // set when an item exists
  std::optional<KeyringError> error;   // set when reading failed
};

class Keyring {
 public:
  virtual ~Keyring() = default;
  // Whether an item for the account can be addressed at all.
  virtual bool can_address(std::string_view account) = 0;
  virtual KeyringRead get(std::string_view account) = 0;
  // Creates or replaces the item; nothing on success.
  virtual std::optional<KeyringError> set(std::string_view account, std::string_view bytes) = 0;
  // Removes the item; a missing item is success.
  virtual std::optional<KeyringError> remove(std::string_view account) = 0;
  // True when the store keeps items in memory only (lost at logout).
  virtual bool memory_only() = 0;
  // The backend's name in the status answer.
  virtual std::string backend_name() const = 0;
};

// The platform's secret store for items of this service (on Linux the
// Secret Service through libsecret).
std::unique_ptr<Keyring> make_system_keyring(std::string service);

}  // namespace tarsel
