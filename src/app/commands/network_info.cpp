#include "app/network_info.h"
#include "app/commands/handlers.h"
#include "core/lan_interface.h"

namespace tarsel::commands {

Json network_info(CommandContext&) { return network_info_json(select_lan_interface()); }

}  // namespace tarsel::commands
