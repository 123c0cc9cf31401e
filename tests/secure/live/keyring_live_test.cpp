// The secure-storage commands against a real Secret Service: gnome-keyring
// on a private session bus (with_keyring.sh), items of a test service name.
#define SECRET_API_SUBJECT_TO_CHANGE 1  // collections by object path
#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/secure_storage.h"
#include "core/command_error.h"

namespace tarsel {
namespace {

const char* const kService = "dev.morvane.tarselinstaller.test";
// The program's schema, for planting items where the program would not.
const SecretSchema kTestSchema = {
    "dev.morvane.tarselinstaller",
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

std::string outcome(const std::function<Json()>& call) {
  try {
    return call().dump();
  } catch (const CommandError& e) {
    return "error:" + e.text();
  }
}

std::string sh(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// What secret-tool (another client of the same service) finds.
std::string lookup(const std::string& account) {
  return sh(std::string("secret-tool lookup service ") + kService + " account " + account + " 2>/dev/null");
}

void plant(const std::string& account, const std::string& printf_bytes) {
  ASSERT_EQ(std::system(("printf '" + printf_bytes + "' | secret-tool store --label=planted service " + kService +
                         " account " + account)
                            .c_str()),
            0);
}

// Counts keyring calls on top of the real one.
class CountingKeyring final : public Keyring {
 public:
  explicit CountingKeyring(std::unique_ptr<Keyring> real, int& calls) : real_(std::move(real)), calls_(calls) {}
  bool can_address(std::string_view a) override { return ++calls_, real_->can_address(a); }
  KeyringRead get(std::string_view a) override { return ++calls_, real_->get(a); }
  KeyringDone set(std::string_view a, std::string_view b) override { return ++calls_, real_->set(a, b); }
  KeyringDone remove(std::string_view a) override { return ++calls_, real_->remove(a); }
  bool memory_only() override { return ++calls_, real_->memory_only(); }
  std::string backend_name() const override { return real_->backend_name(); }

 private:
  std::unique_ptr<Keyring> real_;
  int& calls_;
};

TEST(KeyringLive, SessionEdgeCases) {
  SecureStorage st(make_system_keyring(kService));
  const std::string exact = "{\"k\":\"" + std::string(kSessionMaxBytes - 8, 'a') + "\"}";
  EXPECT_EQ(outcome([&] { return st.set(exact); }), "null");
  EXPECT_EQ(lookup("session"), exact);
  EXPECT_EQ(outcome([&] { return st.get(); }), Json(exact).dump());

  struct Row {
    std::string value, expected;
  };
  const Row rows[] = {
      {exact + " ", "error:too_large"}, {"[]", "error:invalid"}, {"null", "error:invalid"}, {"", "error:invalid"},
      {"{}x", "error:invalid"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value.substr(0, 20));
    EXPECT_EQ(outcome([&] { return st.set(row.value); }), row.expected);
    EXPECT_EQ(lookup("session"), exact);  // untouched
  }
  EXPECT_EQ(outcome([&] { return st.set("  {}\n"); }), "null");
  EXPECT_EQ(outcome([&] { return st.get(); }), Json("  {}\n").dump());  // byte for byte

  // Bytes that are not UTF-8: a read failure that deletes the item.
  plant("session", "{\\\"a\\\":\\\"\\377\\\"}");
  EXPECT_EQ(outcome([&] { return st.get(); }), "error:read_failed");
  EXPECT_EQ(lookup("session"), "");
  EXPECT_EQ(outcome([&] { return st.get(); }), "null");

  // No session: the access token goes too.
  plant("access_token", "tok");
  EXPECT_EQ(lookup("access_token"), "tok");
  EXPECT_EQ(outcome([&] { return st.get(); }), "null");
  EXPECT_EQ(lookup("access_token"), "");

  EXPECT_EQ(outcome([&] { return st.set("{\"v\":1}"); }), "null");
  plant("access_token", "tok");
  EXPECT_EQ(outcome([&] { return st.clear(); }), "null");
  EXPECT_EQ(lookup("session") + lookup("access_token"), "");
  EXPECT_EQ(outcome([&] { return st.clear(); }), "null");  // nothing stored
}

TEST(KeyringLive, SelfTestRunsOnceAndLeavesNoProbe) {
  int calls = 0;
  SecureStorage st(std::make_unique<CountingKeyring>(make_system_keyring(kService), calls));
  EXPECT_EQ(st.status().to_json().dump(), R"({"persistent":true,"backend":"secret-service","reason":null})");
  EXPECT_GT(calls, 0);
  EXPECT_EQ(lookup("probe"), "");
  int after_first = calls;
  EXPECT_EQ(st.status().to_json().dump(), R"({"persistent":true,"backend":"secret-service","reason":null})");
  EXPECT_EQ(calls, after_first);
}

TEST(KeyringLive, SessionSurvivesARestartOfTheService) {
  {
    SecureStorage st(make_system_keyring(kService));
    ASSERT_EQ(outcome([&] { return st.set("{\"kept\":true}"); }), "null");
  }
  // A new daemon on the same home folder replaces the running one.
  ASSERT_EQ(std::system("printf %s \"$TARSEL_KEYRING_PASSWORD\" | "
                        "gnome-keyring-daemon --replace --unlock --components=secrets >/dev/null 2>&1"),
            0);
  secret_service_disconnect();
  SecureStorage fresh(make_system_keyring(kService));
  EXPECT_EQ(outcome([&] { return fresh.get(); }), Json("{\"kept\":true}").dump());
  EXPECT_EQ(outcome([&] { return fresh.clear(); }), "null");
}

TEST(KeyringLive, DefaultCollectionInMemoryIsMemoryOnly) {
  GError* err = nullptr;
  SecretService* svc = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &err);
  ASSERT_TRUE(svc) << (err ? err->message : "");
  SecretCollection* login = secret_collection_for_alias_sync(svc, "default", SECRET_COLLECTION_NONE, nullptr, nullptr);
  ASSERT_TRUE(login);
  SecretCollection* session = secret_collection_new_for_dbus_path_sync(
      svc, "/org/freedesktop/secrets/collection/session", SECRET_COLLECTION_NONE, nullptr, &err);
  ASSERT_TRUE(session) << (err ? err->message : "");
  ASSERT_TRUE(secret_service_set_alias_sync(svc, "default", session, nullptr, &err)) << (err ? err->message : "");

  SecureStorage st(make_system_keyring(kService));
  EXPECT_EQ(st.status().to_json().dump(), R"({"persistent":false,"backend":"secret-service","reason":"memory_only"})");
  EXPECT_EQ(lookup("probe"), "");  // nothing written

  EXPECT_TRUE(secret_service_set_alias_sync(svc, "default", login, nullptr, nullptr));
  g_object_unref(session);
  g_object_unref(login);
  g_object_unref(svc);
}

// Items of the test service in any collection, locked ones included.
struct Found {
  int unlocked = 0, locked = 0;
};
Found find_items(const std::string& account) {
  Found f;
  SecretService* svc = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  if (!svc) return f;
  GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>(kService));
  g_hash_table_insert(attrs, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  GList* items = secret_service_search_sync(svc, nullptr, attrs, SECRET_SEARCH_ALL, nullptr, nullptr);
  for (GList* it = items; it; it = it->next) ++(secret_item_get_locked(SECRET_ITEM(it->data)) ? f.locked : f.unlocked);
  g_list_free_full(items, g_object_unref);
  g_hash_table_unref(attrs);
  g_object_unref(svc);
  return f;
}

void lock_default_collection() {
  GError* err = nullptr;
  SecretService* svc = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err);
  ASSERT_TRUE(svc) << (err ? err->message : "");
  SecretCollection* login = secret_collection_for_alias_sync(svc, "default", SECRET_COLLECTION_NONE, nullptr, &err);
  ASSERT_TRUE(login) << (err ? err->message : "");
  GList* list = g_list_append(nullptr, login);
  EXPECT_EQ(secret_service_lock_sync(svc, list, nullptr, nullptr, &err), 1) << (err ? err->message : "");
  g_list_free(list);
  g_object_unref(login);
  g_object_unref(svc);
}

// The keyring locked after the session was stored, as after a screen lock.
// Unlocking asks gnome-keyring's prompter for the password; without a
// display it cannot show itself, and the service reports the prompt as
// dismissed.
TEST(KeyringLocked, LockedItemsAreReadFailuresAndBlockAClear) {
  SecureStorage st(make_system_keyring(kService));
  ASSERT_EQ(outcome([&] { return st.set("{\"v\":1}"); }), "null");
  // An access token in gnome-keyring's in-memory collection, which is never
  // locked: the clear removes what it can reach.
  GError* err = nullptr;
  ASSERT_TRUE(secret_password_store_sync(&kTestSchema, "/org/freedesktop/secrets/collection/session", "planted", "tok",
                                         nullptr, &err, "service", kService, "account", "access_token", nullptr))
      << (err ? err->message : "");
  ASSERT_NO_FATAL_FAILURE(lock_default_collection());
  ASSERT_EQ(find_items("session").locked, 1);

  // The dismissed unlock prompt: the item exists, so this is no "nothing stored".
  EXPECT_EQ(outcome([&] { return st.get(); }), "error:read_failed");
  EXPECT_EQ(find_items("session").locked, 1) << "a locked item cannot be deleted either";

  // Signing out: the reachable item goes, the locked one stays and says so.
  EXPECT_EQ(outcome([&] { return st.clear(); }), "error:delete_failed");
  EXPECT_EQ(find_items("access_token").unlocked + find_items("access_token").locked, 0);
  EXPECT_EQ(find_items("session").locked, 1);

  // The self-test cannot write into the locked default collection.
  EXPECT_EQ(st.status().to_json().dump(), R"({"persistent":false,"backend":"secret-service","reason":"write_failed"})");
}

// A session bus on which nothing provides the Secret Service: nothing can be
// stored, which is "unavailable" and memory-only, not a read or write fault.
TEST(KeyringNoService, MissingServiceIsUnavailableAndMemoryOnly) {
  GError* err = nullptr;
  SecretService* svc = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err);
  if (svc) {
    g_clear_error(&err);
    SecretCollection* c = secret_collection_for_alias_sync(svc, "default", SECRET_COLLECTION_NONE, nullptr, &err);
    if (c) g_object_unref(c);
    g_object_unref(svc);
  }
  ASSERT_TRUE(err) << "the bus offers a Secret Service";
  std::cout << "the bus answers: " << err->message << "\n";
  g_error_free(err);

  SecureStorage st(make_system_keyring(kService));
  EXPECT_EQ(outcome([&] { return st.get(); }), "error:unavailable");
  EXPECT_EQ(outcome([&] { return st.set("{}"); }), "error:unavailable");
  EXPECT_EQ(outcome([&] { return st.clear(); }), "error:unavailable");
  EXPECT_EQ(st.status().to_json().dump(), R"({"persistent":false,"backend":"secret-service","reason":"memory_only"})");
}

TEST(KeyringAbsent, NoSessionBusIsUnavailable) {
  SecureStorage st(make_system_keyring(kService));
  EXPECT_EQ(outcome([&] { return st.get(); }), "error:unavailable");
  EXPECT_EQ(outcome([&] { return st.set("{}"); }), "error:unavailable");
  EXPECT_EQ(outcome([&] { return st.clear(); }), "error:unavailable");
  EXPECT_EQ(outcome([&] { return st.set("[]"); }), "error:invalid");  // checked before the keyring
  EXPECT_EQ(st.status().to_json().dump(), R"({"persistent":false,"backend":"secret-service","reason":"memory_only"})");
}

}  // namespace
}  // namespace tarsel
