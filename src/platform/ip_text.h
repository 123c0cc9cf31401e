#pragma once
// Address literals in the system's canonical text.
#include <optional>
#include <string>

namespace tarsel {

// An IPv4 or IPv6 literal written the canonical way ("::1" for "0::1");
// nothing for anything else, host names included.
std::optional<std::string> canonical_ip_text(const std::string& host);

}  // namespace tarsel
