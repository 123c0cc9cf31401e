#pragma once
// The TV's filtered account listing, read for user 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tarsel {

struct AccountsInfo {
  std::uint32_t before = 0;        // accounts on user 0
  std::vector<std::string> types;  // ascending byte order, each once

  bool operator==(const AccountsInfo&) const = default;
};

AccountsInfo parse_accounts(std::string_view listing);
// "accounts N (t1,t2|-): factory reset the TV, set it up as a basic TV
// without Google sign-in, then connect again"
std::string format_accounts_detail(const AccountsInfo& info);
// {"before":N,"types":[...]}
Json serialize_accounts_info(const AccountsInfo& info);

}  // namespace tarsel
