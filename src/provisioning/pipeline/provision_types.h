#pragma once
// One provisioning order, the record of each step and the result per TV,
// with the JSON forms the front end reads.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "device/action_outcome.h"
#include "device/adb/adb_backend.h"
#include "provisioning/pipeline/accounts.h"

namespace tarsel {

enum class StepId : std::uint8_t {
  props = 0,
  precheck = 1,
  install = 2,
  device_owner = 3,
  grant = 4,
  launch = 5,
  verify = 6
};

std::string_view serialize_step_id(StepId id);

struct ProvisionJob {
  std::string serial;
  std::string room_id;
  std::string room_number;
  std::string apk_path;
  std::optional<std::string> activation_code;
  std::optional<std::string> install_id;
  std::optional<std::uint64_t> apk_version_code;
};

struct StepRecord {
  StepId id = StepId::props;
  OutcomeStatus status = OutcomeStatus::ok;
  std::optional<std::string> code;
  std::optional<std::string> detail;
  std::uint64_t duration_ms = 0;
  std::optional<std::string> command;
  std::optional<std::uint64_t> timeout_secs;
  std::optional<AccountsInfo> accounts;
};

struct ProvisionResult {
  std::string serial;
  std::optional<DeviceProps> props;
  std::vector<StepRecord> steps;
  bool ok = true;
};

using StepClock = std::chrono::steady_clock;

StepRecord build_step_record(StepId id, StepClock::time_point start, OutcomeStatus status,
                             std::optional<std::string> code, std::optional<std::string> detail,
                             std::optional<std::string> command, std::optional<std::uint64_t> timeout_secs,
                             std::optional<AccountsInfo> accounts);

Json serialize_device_props(const DeviceProps& props);
Json serialize_step_record(const StepRecord& record);
Json serialize_provision_result(const ProvisionResult& result);

}  // namespace tarsel
