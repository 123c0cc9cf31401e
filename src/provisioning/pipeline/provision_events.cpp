#include "provisioning/pipeline/provision_events.h"

namespace tarsel {

void emit_provision_progress(const AppHandle& app, std::string_view serial, StepId step, std::string_view command) {
  Json p = Json::object();
  p["serial"] = serial;
  p["step"] = serialize_step_id(step);
  p["command"] = command;
  app.emit(kProvisionProgressEvent, p);
}

void emit_provision_step(const AppHandle& app, std::string_view serial, const StepRecord& record) {
  Json p = Json::object();
  p["serial"] = serial;
  p["step"] = serialize_step_record(record);
  app.emit(kProvisionStepEvent, p);
}

}  // namespace tarsel
