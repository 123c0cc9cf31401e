#include "provisioning/pipeline/provision_types.h"

namespace tarsel {

std::string_view serialize_step_id(StepId id) {
  switch (id) {
    case StepId::props: return "props";
    case StepId::precheck: return "precheck";
    case StepId::install: return "install";
    case StepId::device_owner: return "device_owner";
    case StepId::grant: return "grant";
    case StepId::launch: return "launch";
    case StepId::verify: return "verify";
  }
  return "props";
}

StepRecord build_step_record(StepId id, StepClock::time_point start, OutcomeStatus status,
                             std::optional<std::string> code, std::optional<std::string> detail,
                             std::optional<std::string> command, std::optional<std::uint64_t> timeout_secs,
                             std::optional<AccountsInfo> accounts) {
  auto now = StepClock::now();
  std::uint64_t ms = 0;
  if (now >= start)
    ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
  return StepRecord{
      id, status, std::move(code), std::move(detail), ms, std::move(command), timeout_secs, std::move(accounts)};
}

Json serialize_device_props(const DeviceProps& p) {
  Json j = Json::object();
  j["serial"] = p.serial;
  j["model"] = p.model;
  j["manufacturer"] = p.manufacturer;
  j["androidVersion"] = p.android_version;
  j["sdk"] = p.sdk;
  return j;
}

Json serialize_step_record(const StepRecord& r) {
  Json j = Json::object();
  j["id"] = serialize_step_id(r.id);
  j["status"] = serialize_outcome_status(r.status);
  if (r.code) j["code"] = *r.code;
  if (r.detail) j["detail"] = *r.detail;
  j["duration_ms"] = r.duration_ms;
  if (r.command) j["command"] = *r.command;
  if (r.timeout_secs) j["timeout_secs"] = *r.timeout_secs;
  if (r.accounts) j["accounts"] = serialize_accounts_info(*r.accounts);
  return j;
}

Json serialize_provision_result(const ProvisionResult& r) {
  Json j = Json::object();
  j["serial"] = r.serial;
  j["props"] = or_null(r.props, serialize_device_props);
  j["steps"] = Json::array();
  for (const auto& s : r.steps) j["steps"].push_back(serialize_step_record(s));
  j["ok"] = r.ok;
  return j;
}

}  // namespace tarsel
