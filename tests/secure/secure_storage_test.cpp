// The secure-storage commands over a fake keyring: every mapping of a
// keyring outcome onto an answer, and what each command leaves behind.
#include "app/secure_storage.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/command_error.h"
#include "secure/fake_keyring.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using testing::FakeKeyring;
using testing::FakeKeyringState;
using Items = std::map<std::string, std::string>;

// The answer of one call: the JSON reply, or "error:<code>".
std::string outcome(const std::function<Json()>& call) {
  try {
    return call().dump();
  } catch (const CommandError& e) {
    return "error:" + e.text();
  }
}

struct Row {
  const char* name;
  std::function<void(FakeKeyringState&)> setup;
  std::function<Json(SecureStorage&)> call;
  std::string expected;
  Items items_after;
  std::vector<std::string> calls;  // empty: not checked
};

const std::string kObject = R"({"v":1,"server":"https://s.example"})";

TEST(SecureStorage, CommandsMapKeyringOutcomes) {
  const std::string big_object = "{\"k\":\"" + std::string(kSessionMaxBytes - 8, 'a') + "\"}";
  ASSERT_EQ(big_object.size(), kSessionMaxBytes);
  const std::string too_big = big_object + " ";
  const Row rows[] = {
      {"get: nothing stored deletes the access token",
       [](auto& s) {
         s.items = {{"access_token", "t"}};
       },
       [](auto& st) { return st.get(); },
       "null",
       {},
       {"get session", "remove access_token"}},
      {"get: text is answered unchanged, not checked as JSON",
       [](auto& s) {
         s.items = {{"session", "not json é"}};
       },
       [](auto& st) { return st.get(); },
       Json("not json é").dump(),
       {{"session", "not json é"}},
       {"get session"}},
      {"get: a read failure deletes the session",
       [](auto& s) {
         s.items = {{"session", kObject}};
         s.get_error = KeyringError::read_failed;
       },
       [](auto& st) { return st.get(); },
       "error:read_failed",
       {},
       {"get session", "remove session"}},
      {"get: unavailable",
       [](auto& s) { s.addressable = false; },
       [](auto& st) { return st.get(); },
       "error:unavailable",
       {},
       {}},
      {"get: invalid UTF-8 is a read failure and deletes the session",
       [](auto& s) {
         s.items = {{"session", "{\"a\":\"\xff\"}"}, {"access_token", "t"}};
       },
       [](auto& st) { return st.get(); },
       "error:read_failed",
       {{"access_token", "t"}},
       {}},
      {"set: exactly 8192 bytes is stored",
       {},
       [&](auto& st) { return st.set(big_object); },
       "null",
       {{"session", big_object}},
       {}},
      {"set: 8193 bytes is too large, keyring untouched",
       {},
       [&](auto& st) { return st.set(too_big); },
       "error:too_large",
       {},
       {}},
      {"set: whitespace around an object is kept byte for byte",
       {},
       [](auto& st) { return st.set(" \t{}\r\n"); },
       "null",
       {{"session", " \t{}\r\n"}},
       {"set session"}},
      {"set: keyring too_large",
       [](auto& s) { s.set_error = KeyringError::too_large; },
       [](auto& st) { return st.set("{}"); },
       "error:too_large",
       {},
       {}},
      {"set: write failure",
       [](auto& s) { s.set_error = KeyringError::write_failed; },
       [](auto& st) { return st.set("{}"); },
       "error:write_failed",
       {},
       {}},
      {"set: unavailable",
       [](auto& s) { s.addressable = false; },
       [](auto& st) { return st.set("{}"); },
       "error:unavailable",
       {},
       {}},
      {"set: leaves the access token alone",
       [](auto& s) {
         s.items = {{"access_token", "t"}};
       },
       [](auto& st) { return st.set("{}"); },
       "null",
       {{"access_token", "t"}, {"session", "{}"}},
       {}},
      {"clear: deletes both, nothing stored is fine",
       [](auto& s) {
         s.items = {{"access_token", "t"}};
       },
       [](auto& st) { return st.clear(); },
       "null",
       {},
       {"remove access_token", "remove session"}},
      {"clear: delete failure",
       [](auto& s) { s.remove_error = KeyringError::delete_failed; },
       [](auto& st) { return st.clear(); },
       "error:delete_failed",
       {},
       {}},
      {"clear: unavailable",
       [](auto& s) { s.addressable = false; },
       [](auto& st) { return st.clear(); },
       "error:unavailable",
       {},
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeKeyringState state;
    if (row.setup) row.setup(state);
    SecureStorage storage(std::make_unique<FakeKeyring>(state));
    state.calls.clear();
    EXPECT_EQ(outcome([&] { return row.call(storage); }), row.expected);
    EXPECT_EQ(state.items, row.items_after);
    if (!row.calls.empty()) EXPECT_EQ(state.calls, row.calls);
  }
}

TEST(SecureStorage, SetRefusesAnythingButOneObject) {
  const char* invalid[] = {"",    " ",     "[]", "null",     "\"{}\"", "1",          "true",
                           "{}x", "{} {}", "{",  "{\"a\":}", "\v{}",   "\xc2\xa0{}", "{}\f"};
  for (const char* value : invalid) {
    SCOPED_TRACE(value);
    FakeKeyringState state;
    SecureStorage storage(std::make_unique<FakeKeyring>(state));
    EXPECT_EQ(outcome([&] { return storage.set(value); }), "error:invalid");
    EXPECT_TRUE(state.calls.empty());
  }
  const char* valid[] = {"{}", "\n{\"a\":[1,{\"b\":null}]}\n", "{\"s\":\"x y\"}"};
  for (const char* value : valid) EXPECT_TRUE(is_single_json_object(value)) << value;
}

TEST(SecureStorage, StatusSelfTestRunsOnce) {
  struct StatusRow {
    const char* name;
    std::function<void(FakeKeyringState&)> setup;
    std::string expected;
    std::vector<std::string> calls;
  };
  const StatusRow rows[] = {
      {"persistent",
       {},
       R"({"persistent":true,"backend":"secret-service","reason":null})",
       {"address probe", "set probe", "get probe", "remove probe"}},
      {"no handle",
       [](auto& s) { s.addressable = false; },
       R"({"persistent":false,"backend":"secret-service","reason":"memory_only"})",
       {"address probe"}},
      {"memory-only store",
       [](auto& s) { s.memory_only = true; },
       R"({"persistent":false,"backend":"secret-service","reason":"memory_only"})",
       {"address probe"}},
      {"write fails",
       [](auto& s) { s.set_error = KeyringError::write_failed; },
       R"({"persistent":false,"backend":"secret-service","reason":"write_failed"})",
       {"address probe", "set probe"}},
      {"read fails",
       [](auto& s) { s.get_error = KeyringError::read_failed; },
       R"({"persistent":false,"backend":"secret-service","reason":"readback_failed"})",
       {"address probe", "set probe", "get probe", "remove probe"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeKeyringState state;
    if (row.setup) row.setup(state);
    SecureStorage storage(std::make_unique<FakeKeyring>(state));
    EXPECT_EQ(storage.status().to_json().dump(), row.expected);
    EXPECT_EQ(state.calls, row.calls);
    EXPECT_EQ(state.items.count("probe"), 0u);
    state.calls.clear();
    state.addressable = !state.addressable;  // whatever the keyring does now
    EXPECT_EQ(storage.status().to_json().dump(), row.expected);
    EXPECT_TRUE(state.calls.empty());
  }
}

// The read made ahead answers the first get() as get() itself would have,
// once; a change of the stored session before that get() wins over it.
TEST(SecureStorage, ReadAheadAnswersTheFirstGetOnce) {
  struct AheadRow {
    const char* name;
    std::function<void(FakeKeyringState&)> setup;
    std::function<void(FakeKeyringState&, SecureStorage&)> between;  // after the read, before get()
    std::string expected;
    std::vector<std::string> calls_by_get;  // the keyring calls get() itself made
  };
  const AheadRow rows[] = {
      {"a stored session",
       [](auto& s) {
         s.items = {{"session", kObject}};
       },
       {},
       Json(kObject).dump(),
       {}},
      {"nothing stored", {}, {}, "null", {}},
      {"a read failure",
       [](auto& s) {
         s.items = {{"session", kObject}};
         s.get_error = KeyringError::read_failed;
       },
       {},
       "error:read_failed",
       {}},
      {"the keyring changed meanwhile: only the storage's own changes count",
       [](auto& s) {
         s.items = {{"session", kObject}};
       },
       [](auto& s, auto&) { s.items.clear(); },
       Json(kObject).dump(),
       {}},
      {"set() before the first get()",
       {},
       [](auto&, auto& st) { st.set("{\"new\":1}"); },
       Json("{\"new\":1}").dump(),
       {"get session"}},
      {"clear() before the first get()",
       [](auto& s) {
         s.items = {{"session", kObject}};
       },
       [](auto&, auto& st) { st.clear(); },
       "null",
       {"get session", "remove access_token"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeKeyringState state;
    if (row.setup) row.setup(state);
    SecureStorage storage(std::make_unique<FakeKeyring>(state));
    storage.read_ahead();
    storage.read_ahead();  // once only
    storage.status();
    if (row.between) row.between(state, storage);
    state.calls.clear();
    EXPECT_EQ(outcome([&] { return storage.get(); }), row.expected);
    EXPECT_EQ(state.calls, row.calls_by_get);
    state.calls.clear();
    outcome([&] { return storage.get(); });  // the next one reads the keyring again
    EXPECT_EQ(state.calls.front(), "get session");
  }
}

TEST(SecureStorage, ReadAheadRunsTheSessionReadThenTheSelfTestOnce) {
  FakeKeyringState state;
  state.items = {{"access_token", "t"}};
  SecureStorage storage(std::make_unique<FakeKeyring>(state));
  storage.read_ahead();
  storage.status();
  const std::vector<std::string> expected = {"get session", "remove access_token", "address probe",
                                             "set probe",   "get probe",           "remove probe"};
  EXPECT_EQ(state.calls, expected);
  EXPECT_EQ(outcome([&] { return storage.get(); }), "null");
  EXPECT_EQ(state.calls.size(), expected.size());
}

TEST(SecureStorage, SetWithoutValueAnswersTheArgumentError) {
  testing::TestApp app;
  EXPECT_EQ(app.call("secure_set", Json::object()).error_text(),
            "invalid args `value` for command `secure_set`: command secure_set missing required key value");
}

}  // namespace
}  // namespace tarsel
