#include "device/action_outcome.h"

#include "core/utf8_text.h"

namespace tarsel {

std::string_view serialize_outcome_status(OutcomeStatus status) {
  switch (status) {
    case OutcomeStatus::ok: return "ok";
    case OutcomeStatus::warn: return "warn";
    case OutcomeStatus::fail: return "fail";
    case OutcomeStatus::skipped: return "skipped";
  }
  return "fail";
}

ActionOutcome action_outcome_ok(std::string_view serial) {
  return ActionOutcome{std::string(serial), OutcomeStatus::ok, std::nullopt, std::nullopt};
}

ActionOutcome action_outcome_warn(std::string_view serial, std::string_view code) {
  return ActionOutcome{std::string(serial), OutcomeStatus::warn, std::string(code), std::nullopt};
}

ActionOutcome action_outcome_fail(std::string_view serial, std::string_view code) {
  return ActionOutcome{std::string(serial), OutcomeStatus::fail, std::string(code), std::nullopt};
}

ActionOutcome action_outcome_with_detail(ActionOutcome outcome, std::string_view text) {
  // Outside texts (TV output) may hold stray bytes; keep the detail valid UTF-8.
  std::string valid = is_valid_utf8(text) ? std::string(text) : utf8_lossy(text);
  std::string detail = utf8_trim_cut(valid, kOutcomeDetailMaxChars);
  if (detail.empty())
    outcome.detail.reset();
  else
    outcome.detail = std::move(detail);
  return outcome;
}

ActionOutcome action_outcome_from_adb_error(std::string_view serial, const AdbError& err) {
  return action_outcome_with_detail(action_outcome_fail(serial, adb_error_outcome_code(err)), adb_error_display(err));
}

Json serialize_action_outcome(const ActionOutcome& outcome) {
  Json j = Json::object();
  j["serial"] = outcome.serial;
  j["status"] = std::string(serialize_outcome_status(outcome.status));
  if (outcome.code) j["code"] = *outcome.code;
  if (outcome.detail) j["detail"] = *outcome.detail;
  return j;
}

}  // namespace tarsel
