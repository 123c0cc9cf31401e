#include "discovery/arp_table.h"

#include <vector>

#include "core/text_lines.h"
#include "core/utf8_text.h"
#include "platform/arp_table_text.h"

namespace tarsel {

std::optional<std::pair<std::string, std::string>> parse_arp_line(std::string_view line) {
  auto cols = utf8_split_ws(line);
  if (cols.size() < 4) return std::nullopt;
  if (cols[3] == "00:00:00:00:00:00") return std::nullopt;
  std::string mac(cols[3]);
  for (auto& ch : mac) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return std::make_pair(std::string(cols[0]), std::move(mac));
}

ArpTable parse_arp_table(std::string_view text) {
  ArpTable table;
  if (!is_valid_utf8(text)) return table;
  auto lines = split_lines(text);
  // std::map keeps byte order; a later line for the same address replaces
  // the earlier one.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (auto pair = parse_arp_line(lines[i])) table[pair->first] = std::move(pair->second);
  }
  return table;
}

ArpTable read_arp_table() { return parse_arp_table(read_arp_table_text().value_or(std::string())); }

}  // namespace tarsel
