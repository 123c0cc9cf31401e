#include "app/lan_interface.h"
#include "app/network_info.h"
#include "commands/handlers.h"

namespace tarsel::commands {

Json network_info(CommandContext&) { return network_info_json(select_lan_interface()); }

}  // namespace tarsel::commands
