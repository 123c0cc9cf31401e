#include <algorithm>

#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/pipeline/pipeline.h"
#include "provisioning/pipeline/provision_events.h"

namespace tarsel::commands {

Json device_owner_retry(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  AppHandle app = ctx.app();
  return run_tv_job([adb, serial, app] {
    ProvisionJob job;
    job.serial = serial;
    auto on_command = [&](StepId step, std::string_view label) { emit_provision_progress(app, serial, step, label); };
    auto on_step = [&](const StepRecord& r) {
      if (r.status != OutcomeStatus::skipped) emit_provision_step(app, serial, r);
    };
    ProvisionResult result =
        run_provisioning(*adb, job, {StepId::precheck, StepId::device_owner, StepId::launch, StepId::verify},
                         ProvisionMode::retry, on_step, on_command);
    std::erase_if(result.steps, [](const StepRecord& r) { return r.status == OutcomeStatus::skipped; });
    result.ok = std::none_of(result.steps.begin(), result.steps.end(),
                             [](const StepRecord& r) { return r.status == OutcomeStatus::fail; });
    return serialize_provision_result(result);
  });
}

}  // namespace tarsel::commands
