#pragma once
// Access rules: which window, showing which content, may call which command.
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tarsel {

struct Permission {
  std::string identifier;  // "allow-device-list", "deny-device-list"
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct Grant {
  std::string command;
  std::string window_pattern;  // exact label; "main"
  bool own_origin_only = true;
};

// Two permissions per command (allow-/deny- + kebab-case name): 72 in all.
const std::vector<Permission>& permission_catalogue();
// The 36 commands plus event listen/unlisten, for window "main", own content.
const std::vector<Grant>& grant_list();

// "device_find_connect_port" -> "device-find-connect-port"
std::string kebab_name(std::string_view command);

// The check the shell applies to every call before anything else runs: ok
// when allowed, else the refusal text "Command X not allowed by ACL".
Result<void> capability_check(std::string_view command, std::string_view window_label, bool from_own_origin);

}  // namespace tarsel
