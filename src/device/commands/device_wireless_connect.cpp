#include "device/commands/handlers.h"

#include "core/args.h"
#include "core/blocking_pool.h"
#include "device/connection/connection_rules.h"

namespace tarsel::commands {

Json device_wireless_connect(CommandContext& ctx) {
  auto ip = command_arg_string(ctx, "ip");
  auto port = command_arg_u16(ctx, "port");
  auto wait_secs = command_arg_opt_u64(ctx, "waitSecs");

  parse_wireless_target(ip, port);
  auto adb = app_state_adb(ctx.state());
  const auto wait = connect_wait_secs(wait_secs);
  // The events name the wireless-debugging port the caller gave, not 5555.
  ConnectProgressReporter reporter(ctx.app(), progress_target(ip, port), wait);

  return run_blocking([adb, ip, port, wait, reporter] {
    try {
      return serialize_device_entry(adb->adb_switch_to_tcp(ip, port, std::chrono::seconds(wait), reporter));
    } catch (const AdbFailure& f) {
      throw CommandError(connect_error_code(f.error()));
    }
  });
}

}  // namespace tarsel::commands
