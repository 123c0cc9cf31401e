#include "core/args.h"
#include "device/adb/adb_backend.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/pipeline/provision_types.h"

namespace tarsel::commands {

Json device_props(CommandContext& ctx) {
  std::string serial = command_arg_string(ctx, "serial");
  auto adb = app_state_adb(ctx.state());
  return run_tv_job([adb, serial] { return serialize_device_props(adb->adb_device_props(serial)); });
}

}  // namespace tarsel::commands
