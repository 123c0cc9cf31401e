#pragma once
// The two provisioning events, emitted from the pipeline's thread.
#include <string_view>

#include "core/command_context.h"
#include "provisioning/pipeline/provision_types.h"

namespace tarsel {

inline constexpr std::string_view kProvisionProgressEvent = "provision://progress";
inline constexpr std::string_view kProvisionStepEvent = "provision://step";

// {"serial","step","command"}
void emit_provision_progress(const AppHandle& app, std::string_view serial, StepId step, std::string_view command);
// {"serial","step": record}
void emit_provision_step(const AppHandle& app, std::string_view serial, const StepRecord& record);

}  // namespace tarsel
