// The Secret Service (gnome-keyring, KWallet, ...) through libsecret: items
// of the schema named after the identifier, attributes "service" and
// "account", in the default collection.
#include <libsecret/secret.h>

#include <cstring>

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

namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "dev.morvane.tarselinstaller",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

constexpr const char* kSessionCollection = "/org/freedesktop/secrets/collection/session";

class SecretServiceKeyring final : public Keyring {
 public:
  explicit SecretServiceKeyring(std::string service) : service_(std::move(service)) {}
  ~SecretServiceKeyring() override {
    if (svc_) g_object_unref(svc_);
  }

  bool can_address(std::string_view) override { return connect(); }

  KeyringRead get(std::string_view account) override {
    if (!connect()) return {std::nullopt, KeyringError::unavailable};
    std::string acc(account);
    GError* err = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &err, "service", service_.c_str(),
                                                            "account", acc.c_str(), nullptr);
    if (err) {
      g_error_free(err);
      return {std::nullopt, KeyringError::read_failed};
    }
    if (!value) return {};
    gsize len = 0;
    const gchar* data = secret_value_get(value, &len);
    KeyringRead r{std::string(data ? data : "", data ? len : 0), std::nullopt};
    secret_value_unref(value);
    return r;
  }

  std::optional<KeyringError> set(std::string_view account, std::string_view bytes) override {
    if (!connect()) return KeyringError::unavailable;
    std::string acc(account);
    SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain");
    std::string label = "Tarsel Installer (" + acc + ")";
    GError* err = nullptr;
    gboolean ok = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                    nullptr, &err, "service", service_.c_str(), "account",
                                                    acc.c_str(), nullptr);
    secret_value_unref(value);
    if (err) g_error_free(err);
    if (!ok || err) return KeyringError::write_failed;
    return std::nullopt;
  }

  std::optional<KeyringError> remove(std::string_view account) override {
    if (!connect()) return KeyringError::unavailable;
    std::string acc(account);
    GError* err = nullptr;
    secret_password_clear_sync(schema(), nullptr, &err, "service", service_.c_str(), "account", acc.c_str(),
                               nullptr);
    if (err) {  // FALSE without an error means there was no item
      g_error_free(err);
      return KeyringError::delete_failed;
    }
    return std::nullopt;
  }

  bool memory_only() override {
    if (!connect()) return true;
    GError* err = nullptr;
    SecretCollection* coll =
        secret_collection_for_alias_sync(svc_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &err);
    if (err) {
      g_error_free(err);
      return false;  // the store itself decides; writing will tell
    }
    if (!coll) return false;
    const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(coll));
    bool in_memory = path && std::strcmp(path, kSessionCollection) == 0;
    g_object_unref(coll);
    return in_memory;
  }

  std::string backend_name() const override { return "secret-service"; }

 private:
  // The service connection: no session bus or no Secret Service means the
  // items cannot be addressed at all.
  bool connect() {
    if (svc_) return true;
    GError* err = nullptr;
    svc_ = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err);
    if (err) {
      g_error_free(err);
      if (svc_) g_object_unref(svc_);
      svc_ = nullptr;
    }
    return svc_ != nullptr;
  }

  std::string service_;
  SecretService* svc_ = nullptr;
};

}  // namespace

std::unique_ptr<Keyring> make_system_keyring(std::string service) {
  return std::make_unique<SecretServiceKeyring>(std::move(service));
}

}  // namespace tarsel
