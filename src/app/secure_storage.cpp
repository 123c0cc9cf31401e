#include "app/secure_storage.h"

#include <chrono>

#include "core/app_config.h"
#include "core/command_error.h"
#include "core/utf8_text.h"

namespace tarsel {

namespace {

constexpr std::string_view kSession = "session";
constexpr std::string_view kAccessToken = "access_token";
constexpr std::string_view kProbe = "probe";

[[noreturn]] void fail(KeyringError e) { throw CommandError(std::string(keyring_error_code(e))); }

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Json SecureStatus::to_json() const {
  Json j = Json::object();
  j["persistent"] = persistent;
  j["backend"] = backend;
  j["reason"] = or_null(reason);
  return j;
}

bool is_single_json_object(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_json_space(text[i])) ++i;
  if (i == text.size() || text[i] != '{') return false;
  // accept() checks one complete value with only RFC whitespace around it.
  return Json::accept(text);
}

SecureStorage::~SecureStorage() { join_read_ahead(); }

void SecureStorage::read_ahead() {
  std::lock_guard lock(ahead_mutex_);
  if (ahead_started_) return;
  ahead_started_ = true;
  ahead_ = std::thread([this] {
    ReadAnswer answer;
    try {
      answer.reply = read_session();
    } catch (const CommandError& e) {
      answer.error = e.text();
    }
    read_early_ = std::move(answer);
    self_test();
  });
}

void SecureStorage::join_read_ahead() {
  std::lock_guard lock(ahead_mutex_);
  if (ahead_.joinable()) ahead_.join();
}

Json SecureStorage::get() {
  join_read_ahead();
  if (read_early_) {
    ReadAnswer answer = std::move(*read_early_);
    read_early_.reset();
    if (answer.error) throw CommandError(*answer.error);
    return std::move(answer.reply);
  }
  return read_session();
}

Json SecureStorage::read_session() {
  KeyringRead r = keyring_->get(kSession);
  if (!r) {
    keyring_->remove(kSession);
    fail(r.error());
  }
  const std::optional<std::string>& bytes = r.value();
  if (!bytes) {
    keyring_->remove(kAccessToken);
    return Json();
  }
  if (!is_valid_utf8(*bytes)) {
    keyring_->remove(kSession);
    fail(KeyringError::read_failed);
  }
  return Json(*bytes);
}

Json SecureStorage::set(std::string_view value) {
  join_read_ahead();
  read_early_.reset();
  if (value.size() > kSessionMaxBytes) fail(KeyringError::too_large);
  if (!is_single_json_object(value)) throw CommandError("invalid");
  if (auto r = keyring_->set(kSession, value); !r) fail(r.error());
  return Json();
}

Json SecureStorage::clear() {
  join_read_ahead();
  read_early_.reset();
  keyring_->remove(kAccessToken);
  if (auto r = keyring_->remove(kSession); !r) fail(r.error());
  return Json();
}

SecureStatus SecureStorage::status() {
  join_read_ahead();
  return self_test();
}

SecureStatus SecureStorage::self_test() {
  std::call_once(probed_, [this] { status_ = probe(); });
  return status_;
}

SecureStatus SecureStorage::probe() {
  SecureStatus s;
  s.backend = keyring_->backend_name();
  auto since = std::chrono::system_clock::now().time_since_epoch();
  long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  const std::string value = "probe-" + std::to_string(ns < 0 ? 0 : ns);
  if (!keyring_->can_address(kProbe) || keyring_->memory_only()) {
    s.reason = "memory_only";
    return s;
  }
  if (!keyring_->set(kProbe, value)) {
    s.reason = "write_failed";
    return s;
  }
  KeyringRead r = keyring_->get(kProbe);
  keyring_->remove(kProbe);
  if (r && r.value() == value) {
    s.persistent = true;
  } else {
    s.reason = "readback_failed";
  }
  return s;
}

SecureStorage& app_secure_storage() {
  static SecureStorage storage(make_system_keyring(std::string(kAppIdentifier)));
  return storage;
}

}  // namespace tarsel
