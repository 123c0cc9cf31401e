#include "device/commands/handlers.h"

#include "core/args.h"
#include "core/blocking_pool.h"
#include "device/connection/connection_rules.h"
#include "device/connection/find_connect_port.h"
#include "device/multicast/with_multicast.h"

namespace tarsel::commands {

Json device_find_connect_port(CommandContext& ctx) {
  auto ip = command_arg_string(ctx, "ip");
  auto guid = command_arg_opt_string(ctx, "guid");

  auto address = parse_dotted_quad(ip);
  if (!address) throw CommandError("invalid_target");
  // A malformed guid is dropped: the search then goes by the address alone.
  if (guid && !is_valid_pair_guid(*guid)) guid.reset();

  std::optional<std::uint16_t> port;
  try {
    port = with_multicast(ctx.app(), [&] {
      return run_blocking([address = *address, guid] { return find_connect_port(address, guid); });
    });
  } catch (const JoinError&) {
    port.reset();  // a search that broke down found nothing
  }
  return or_null(port);
}

}  // namespace tarsel::commands
