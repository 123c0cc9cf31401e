#include "core/args.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/pipeline/precheck.h"

namespace tarsel::commands {

Json device_precheck(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  return run_tv_job(
      [adb, serial] { return serialize_precheck_report(precheck_device(*adb, serial, command_report_noop)); });
}

}  // namespace tarsel::commands
