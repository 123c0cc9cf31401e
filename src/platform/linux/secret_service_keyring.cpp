// The Secret Service (gnome-keyring, KWallet, ...) through libsecret: items
// of the schema named after the service (the application's identifier),
// attributes "service" and "account", in the default collection.
//
// Items may sit in a locked collection. Reads and deletions ask the service
// to unlock what they find (the service prompts for the keyring's password);
// an item that stays locked is a failure, never "nothing stored". A session
// bus without any Secret Service counts as "unavailable".
#include <libsecret/secret.h>

#include <cstring>
#include <memory>

#include "platform/keyring.h"

namespace tarsel {

namespace {

// The schema is named after the service; lookups match the attributes only.
SecretSchema schema_named(const std::string& name) {
  return {name.c_str(),
          SECRET_SCHEMA_DONT_MATCH_NAME,
          {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
          0,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr};
}

constexpr const char* kSessionCollection = "/org/freedesktop/secrets/collection/session";

// The bus answered that nobody provides the Secret Service.
bool service_missing(const GError* err) {
  return err && err->domain == G_DBUS_ERROR &&
         (err->code == G_DBUS_ERROR_SERVICE_UNKNOWN || err->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

struct ErrorOwner {
  GError* err = nullptr;
  ~ErrorOwner() {
    if (err) g_error_free(err);
  }
};

struct ItemList {
  GList* items = nullptr;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

struct AttributesOwner {
  GHashTable* table;
  ~AttributesOwner() { g_hash_table_unref(table); }
};

class SecretServiceKeyring final : public Keyring {
 public:
  explicit SecretServiceKeyring(std::string service) : service_(std::move(service)), schema_(schema_named(service_)) {}
  SecretServiceKeyring(const SecretServiceKeyring&) = delete;
  SecretServiceKeyring& operator=(const SecretServiceKeyring&) = delete;
  ~SecretServiceKeyring() override {
    if (svc_) g_object_unref(svc_);
  }

  bool can_address(std::string_view) override { return connect(); }

  KeyringRead get(std::string_view account) override {
    if (!connect()) return KeyringError::unavailable;
    ItemList found;
    const auto flags = SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    if (auto r = search(account, flags, found, KeyringError::read_failed); !r) return r.error();
    if (!found.items) return std::optional<std::string>();
    SecretItem* item = nullptr;
    for (GList* it = found.items; it && !item; it = it->next)
      if (!secret_item_get_locked(static_cast<SecretItem*>(it->data))) item = static_cast<SecretItem*>(it->data);
    // Only locked items: the unlock prompt was dismissed or could not be shown.
    if (!item) return KeyringError::read_failed;
    SecretValue* value = secret_item_get_secret(item);
    if (!value) return KeyringError::read_failed;
    gsize len = 0;
    const gchar* data = secret_value_get(value, &len);
    std::optional<std::string> bytes(std::in_place, data ? data : "", data ? len : 0);
    secret_value_unref(value);
    return bytes;
  }

  KeyringDone set(std::string_view account, std::string_view bytes) override {
    if (!connect()) return KeyringError::unavailable;
    std::string acc(account);
    SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain");
    std::string label = "Tarsel Installer (" + acc + ")";
    ErrorOwner e;
    gboolean ok =
        secret_password_store_binary_sync(&schema_, SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &e.err,
                                          "service", service_.c_str(), "account", acc.c_str(), nullptr);
    secret_value_unref(value);
    if (service_missing(e.err)) return KeyringError::unavailable;
    if (!ok || e.err) return KeyringError::write_failed;
    return {};
  }

  // Deletes every matching item, unlocking locked ones first; anything that
  // is still there afterwards (a locked collection that stayed locked) is a
  // failure.
  KeyringDone remove(std::string_view account) override {
    if (!connect()) return KeyringError::unavailable;
    {
      ItemList found;
      if (auto r = search(account, SECRET_SEARCH_UNLOCK, found, KeyringError::delete_failed); !r) return r;
      for (GList* it = found.items; it; it = it->next) {
        ErrorOwner ignored;  // judged by the search below
        secret_item_delete_sync(static_cast<SecretItem*>(it->data), nullptr, &ignored.err);
      }
    }
    ItemList left;
    if (auto r = search(account, SECRET_SEARCH_NONE, left, KeyringError::delete_failed); !r) return r;
    if (left.items) return KeyringError::delete_failed;
    return {};
  }

  bool memory_only() override {
    if (!connect()) return true;
    ErrorOwner e;
    SecretCollection* coll =
        secret_collection_for_alias_sync(svc_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &e.err);
    if (service_missing(e.err)) return true;  // nothing could ever be stored
    if (e.err || !coll) return false;         // the store itself decides; writing will tell
    const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(coll));
    bool in_memory = path && std::strcmp(path, kSessionCollection) == 0;
    g_object_unref(coll);
    return in_memory;
  }

  std::string backend_name() const override { return "secret-service"; }

 private:
  // The service connection: no session bus means the items cannot be
  // addressed at all.
  bool connect() {
    if (svc_) return true;
    ErrorOwner e;
    svc_ = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &e.err);
    if (e.err && svc_) {
      g_object_unref(svc_);
      svc_ = nullptr;
    }
    return svc_ != nullptr;
  }

  // All items of this service and account, locked ones included. A missing
  // service is "unavailable", any other failure `otherwise`.
  KeyringDone search(std::string_view account, SecretSearchFlags flags, ItemList& out, KeyringError otherwise) {
    std::string acc(account);
    AttributesOwner attrs{
        secret_attributes_build(&schema_, "service", service_.c_str(), "account", acc.c_str(), nullptr)};
    ErrorOwner e;
    out.items = secret_service_search_sync(svc_, &schema_, attrs.table, SecretSearchFlags(flags | SECRET_SEARCH_ALL),
                                           nullptr, &e.err);
    if (service_missing(e.err)) return KeyringError::unavailable;
    if (e.err) return otherwise;
    return {};
  }

  std::string service_;
  SecretSchema schema_;  // names service_, which lives as long
  SecretService* svc_ = nullptr;
};

}  // namespace

std::unique_ptr<Keyring> make_system_keyring(std::string service) {
  return std::make_unique<SecretServiceKeyring>(std::move(service));
}

}  // namespace tarsel
