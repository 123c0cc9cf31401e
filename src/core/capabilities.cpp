#include "core/capabilities.h"

#include <algorithm>

#include "core/command_names.h"

namespace tarsel {

std::string kebab_name(std::string_view command) {
  std::string s(command);
  std::replace(s.begin(), s.end(), '_', '-');
  return s;
}

const std::vector<Permission>& permission_catalogue() {
  static const std::vector<Permission> catalogue = [] {
    std::vector<Permission> v;
    for (auto name : kCommandNames) {
      v.push_back(Permission{"allow-" + kebab_name(name), {std::string(name)}, {}});
      v.push_back(Permission{"deny-" + kebab_name(name), {}, {std::string(name)}});
    }
    return v;
  }();
  return catalogue;
}

const std::vector<Grant>& grant_list() {
  static const std::vector<Grant> grants = [] {
    std::vector<Grant> v;
    for (const auto& p : permission_catalogue())
      if (p.identifier.rfind("allow-", 0) == 0)
        for (const auto& c : p.allow) v.push_back(Grant{c, "main", true});
    v.push_back(Grant{std::string(kEventListenCommand), "main", true});
    v.push_back(Grant{std::string(kEventUnlistenCommand), "main", true});
    return v;
  }();
  return grants;
}

Result<void> capability_check(std::string_view command, std::string_view window_label, bool from_own_origin) {
  // The capability holds no denial, so only the grants decide.
  for (const auto& g : grant_list()) {
    if (g.command != command) continue;
    if (g.own_origin_only && !from_own_origin) continue;
    if (g.window_pattern != window_label) continue;
    return {};
  }
  return failure("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace tarsel
