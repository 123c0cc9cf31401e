#include "platform/keyring.h"

namespace tarsel {

std::string_view keyring_error_code(KeyringError e) {
  switch (e) {
    case KeyringError::unavailable: return "unavailable";
    case KeyringError::read_failed: return "read_failed";
    case KeyringError::write_failed: return "write_failed";
    case KeyringError::delete_failed: return "delete_failed";
    case KeyringError::too_large: return "too_large";
  }
  return "unavailable";
}

}  // namespace tarsel
