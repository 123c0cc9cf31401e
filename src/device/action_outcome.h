#pragma once
// The result of one action on one TV: a status, a fixed snake_case code and
// a human-readable detail. Work on a TV never ends a command with an error
// string; what goes wrong is carried here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "device/adb/adb_error.h"

namespace tarsel {

enum class OutcomeStatus : std::uint8_t { ok = 0, warn = 1, fail = 2, skipped = 3 };

// "ok", "warn", "fail", "skipped".
std::string_view serialize_outcome_status(OutcomeStatus status);

struct ActionOutcome {
  std::string serial;
  OutcomeStatus status = OutcomeStatus::ok;
  std::optional<std::string> code;
  std::optional<std::string> detail;

  bool operator==(const ActionOutcome&) const = default;
};

// The longest detail, in characters (Unicode scalar values).
inline constexpr std::size_t kOutcomeDetailMaxChars = 300;

ActionOutcome action_outcome_ok(std::string_view serial);
ActionOutcome action_outcome_warn(std::string_view serial, std::string_view code);
ActionOutcome action_outcome_fail(std::string_view serial, std::string_view code);
// Replaces the detail: trimmed of Unicode white space, absent when empty,
// else its first 300 characters.
ActionOutcome action_outcome_with_detail(ActionOutcome outcome, std::string_view text);
// The failed outcome for an adb error: code by adb_error_outcome_code, the
// display text as detail.
ActionOutcome action_outcome_from_adb_error(std::string_view serial, const AdbError& err);

// {"serial","status"[,"code"][,"detail"]}; absent members are left out.
Json serialize_action_outcome(const ActionOutcome& outcome);

}  // namespace tarsel
