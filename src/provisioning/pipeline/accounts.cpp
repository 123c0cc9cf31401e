#include "provisioning/pipeline/accounts.h"

#include <optional>
#include <set>

#include "core/decimal.h"
#include "core/text_lines.h"
#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

bool is_type_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// The user number right after "UserInfo{"; none when unreadable.
std::optional<std::uint32_t> header_user(std::string_view line, std::size_t at) {
  std::size_t i = at, end = at;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == i) return std::nullopt;
  return parse_u32(line.substr(i, end - i));
}

}  // namespace

AccountsInfo parse_accounts(std::string_view listing) {
  bool on_user0 = true;  // lines before any header belong to user 0
  std::uint32_t lines_counted = 0;
  std::optional<std::uint32_t> stated;
  std::set<std::string> types;
  for (auto raw : split_lines(listing)) {
    constexpr std::string_view kHeader = "UserInfo{";
    if (auto pos = raw.find(kHeader); pos != std::string_view::npos) {
      auto user = header_user(raw, pos + kHeader.size());
      on_user0 = user && *user == 0;
      continue;
    }
    if (!on_user0) continue;
    auto line = tvtext::trim(raw);
    if (line.size() < 9) continue;
    if (line.starts_with("Accounts:")) {
      if (!stated) stated = parse_u32(tvtext::trim(line.substr(9)));
      continue;
    }
    if (line.starts_with("Account {")) {
      if (lines_counted < UINT32_MAX) ++lines_counted;
      auto at = line.find("type=");
      if (at == std::string_view::npos) continue;
      auto rest = line.substr(at + 5);
      auto stop = rest.find_first_of(" ,}");
      auto type = rest.substr(0, stop);
      if (type.empty() || type.size() > 128) continue;
      bool good = true;
      for (char c : type) good = good && is_type_char(c);
      if (good) types.emplace(type);
    }
  }
  AccountsInfo info;
  info.before = stated ? *stated : lines_counted;
  info.types.assign(types.begin(), types.end());
  return info;
}

std::string format_accounts_detail(const AccountsInfo& info) {
  std::string joined;
  for (const auto& t : info.types) joined += (joined.empty() ? "" : ",") + t;
  if (joined.empty()) joined = "-";
  return "accounts " + std::to_string(info.before) + " (" + joined +
         "): factory reset the TV, set it up as a basic TV without Google sign-in, then connect again";
}

Json serialize_accounts_info(const AccountsInfo& info) {
  Json j = Json::object();
  j["before"] = info.before;
  j["types"] = Json::array();
  for (const auto& t : info.types) j["types"].push_back(t);
  return j;
}

}  // namespace tarsel
