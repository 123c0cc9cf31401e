#include "provisioning/pipeline/device_owner_reply.h"

#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// "device owner", then a parenthesised component or nothing, then "is
// already set": Android 7 to 9 say "… but device owner is already set.",
// later versions "… but device owner (com.x/.Admin) is already set.".
bool names_another_owner(std::string_view lower) {
  constexpr std::string_view kOwner = "device owner";
  for (auto at = lower.find(kOwner); at != std::string_view::npos; at = lower.find(kOwner, at + 1)) {
    std::string_view rest = skip_blanks(lower.substr(at + kOwner.size()));
    if (rest.starts_with('(')) {
      auto close = rest.find(')');
      if (close == std::string_view::npos) continue;
      rest = skip_blanks(rest.substr(close + 1));
    }
    if (rest.starts_with("is already set")) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> device_owner_refusal(std::string_view output) {
  std::string lower(output);
  for (char& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  auto has = [&](std::string_view s) { return tvtext::contains(lower, s); };
  // The first matching row decides.
  if (has("success")) return std::nullopt;
  if (has("already some accounts") || has("accounts on the device")) return "accounts_present";
  if (has("several users") || has("already some users")) return "users_present";
  if (names_another_owner(lower) || has("already has a device owner")) return "other_owner";
  if (has("already provisioned") || has("already set up")) return "already_provisioned";
  return "unknown";
}

}  // namespace tarsel
