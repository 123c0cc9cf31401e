#pragma once
// MAC addresses from the system's ARP table (platform/arp_table_text.h);
// where the system has none the table is empty.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarsel {

// IP text exactly as the table writes it -> lower-cased hardware address.
using ArpTable = std::map<std::string, std::string>;

// (column 1, column 4 lower-cased); none with fewer than 4 columns or an
// all-zero hardware address.
std::optional<std::pair<std::string, std::string>> parse_arp_line(std::string_view line);

// The table in the "/proc/net/arp" format: the header line skipped, a later
// line for an address replacing an earlier one; empty when the text is not
// UTF-8.
ArpTable parse_arp_table(std::string_view text);

// Blocking. Never fails: an unreadable table gives an empty one.
ArpTable read_arp_table();

}  // namespace tarsel
