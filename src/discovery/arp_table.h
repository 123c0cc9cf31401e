#pragma once
// MAC addresses from the system's ARP table, read from a Linux-style
// "/proc/net/arp" file; where there is no such file the table is empty.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarsel::discovery {

// IP text exactly as the file writes it -> lower-cased hardware address.
using ArpTable = std::map<std::string, std::string>;

inline constexpr std::string_view kArpTablePath = "/proc/net/arp";

// (column 1, column 4 lower-cased); none with fewer than 4 columns or an
// all-zero hardware address.
std::optional<std::pair<std::string, std::string>> parse_arp_line(std::string_view line);

// Blocking. Never fails: an unreadable or non-UTF-8 file gives an empty table.
ArpTable read_arp_table(const std::filesystem::path& path = std::filesystem::path(kArpTablePath));

}  // namespace tarsel::discovery
