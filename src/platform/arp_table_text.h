#pragma once
// The system's IPv4 neighbour (ARP) table, as text in the format of Linux's
// "/proc/net/arp": one header line, then one line per neighbour.
#include <optional>
#include <string>

namespace tarsel {

// Nothing where the system keeps no such table or it cannot be read.
std::optional<std::string> read_arp_table_text();

}  // namespace tarsel
