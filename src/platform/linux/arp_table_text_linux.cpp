#include <fstream>
#include <sstream>

#include "platform/arp_table_text.h"

namespace tarsel {

std::optional<std::string> read_arp_table_text() {
  std::ifstream in("/proc/net/arp", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace tarsel
