#pragma once
#include <optional>

#include "core/json.h"
#include "core/lan_interface.h"

namespace tarsel {

// {ip, interface, range} for a chosen interface, three nulls for none.
// The range reads "a.b.c.1–254" (en dash) whatever the netmask.
Json network_info_json(const std::optional<LanInterface>& chosen);

}  // namespace tarsel
