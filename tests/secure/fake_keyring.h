#pragma once
// An in-memory keyring with injectable failures and a log of every call.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyring.h"

namespace tarsel::testing {

struct FakeKeyringState {
  std::map<std::string, std::string> items;
  bool addressable = true;
  bool memory_only = false;
  std::optional<KeyringError> get_error, set_error, remove_error;
  std::vector<std::string> calls;  // "get session", "set probe", "remove access_token", ...
};

class FakeKeyring final : public Keyring {
 public:
  explicit FakeKeyring(FakeKeyringState& s) : s_(s) {}
  bool can_address(std::string_view account) override {
    s_.calls.push_back("address " + std::string(account));
    return s_.addressable;
  }
  KeyringRead get(std::string_view account) override {
    s_.calls.push_back("get " + std::string(account));
    if (!s_.addressable) return KeyringError::unavailable;
    if (s_.get_error) return *s_.get_error;
    auto it = s_.items.find(std::string(account));
    if (it == s_.items.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  KeyringDone set(std::string_view account, std::string_view bytes) override {
    s_.calls.push_back("set " + std::string(account));
    if (!s_.addressable) return KeyringError::unavailable;
    if (s_.set_error) return *s_.set_error;
    s_.items[std::string(account)] = std::string(bytes);
    return {};
  }
  KeyringDone remove(std::string_view account) override {
    s_.calls.push_back("remove " + std::string(account));
    if (!s_.addressable) return KeyringError::unavailable;
    if (s_.remove_error) return *s_.remove_error;
    s_.items.erase(std::string(account));
    return {};
  }
  bool memory_only() override { return s_.memory_only; }
  std::string backend_name() const override { return "secret-service"; }

 private:
  FakeKeyringState& s_;
};

}  // namespace tarsel::testing
