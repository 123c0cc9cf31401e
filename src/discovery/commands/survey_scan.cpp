#include "discovery/commands/handlers.h"

#include "core/args.h"
#include "core/command_error.h"
#include "core/lan_interface.h"
#include "device/multicast/with_multicast.h"
#include "discovery/port_scan.h"
#include "discovery/survey.h"

namespace tarsel::commands {

Json survey_scan(CommandContext& ctx) {
  auto ranges = command_arg_opt_string_list(ctx, "ranges");

  std::vector<Ipv4> hosts;
  if (ranges) {
    hosts = value_or_throw(parse_host_ranges(*ranges));
  }
  if (hosts.empty()) {
    if (auto lan = select_lan_interface()) hosts = lan_subnet_hosts(lan->ipv4);
  }

  // Without a backend the survey still runs; it cannot precheck what it finds.
  auto adb = ctx.state().try_adb();
  auto rows = with_multicast(ctx.app(), [&] { return run_survey(hosts, adb); });

  Json reply = Json::array();
  for (const auto& row : rows) reply.push_back(serialize_survey_row(row));
  return reply;
}

}  // namespace tarsel::commands
