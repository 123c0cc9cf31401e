#pragma once
// What the TV's answer to "dpm set-device-owner" means for the device-owner
// step. Pure; the pipeline runs the command.
#include <optional>
#include <string>
#include <string_view>

namespace tarsel {

// No code: the launcher is device owner now. Otherwise the refusal's code:
// "accounts_present", "users_present", "other_owner",
// "already_provisioned" or "unknown".
std::optional<std::string> device_owner_refusal(std::string_view output);

}  // namespace tarsel
