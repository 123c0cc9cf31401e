#include "device/commands/handlers.h"

#include "core/args.h"
#include "core/blocking_pool.h"
#include "device/connection/connection_rules.h"

namespace tarsel::commands {

// The code is a short-lived secret: it goes to the backend (adb's standard
// input) and nowhere else, in no error text and no log.
Json device_pair(CommandContext& ctx) {
  auto ip = command_arg_string(ctx, "ip");
  auto port = command_arg_u16(ctx, "port");
  auto code = command_arg_string(ctx, "code");

  if (!is_valid_pair_code(code)) throw CommandError("invalid_code");
  parse_wireless_target(ip, port);
  auto adb = app_state_adb(ctx.state());

  return run_blocking([adb, ip, port, code = std::move(code)] {
    try {
      auto guid = adb->adb_pair(ip, port, code);
      Json reply = Json::object();
      reply["guid"] = or_null(guid);
      return reply;
    } catch (const AdbFailure& f) {
      throw CommandError(connect_error_code(f.error()));
    }
  });
}

}  // namespace tarsel::commands
