#include "discovery/candidates.h"

#include <algorithm>
#include <map>

#include "device/connection/connection_rules.h"

namespace tarsel {

std::string_view survey_os_name(SurveyOs os) {
  switch (os) {
    case SurveyOs::android: return "android";
    case SurveyOs::tizen: return "tizen";
    case SurveyOs::webos: return "webos";
    case SurveyOs::other: return "other";
  }
  return "other";
}

std::optional<Ipv4> parse_ipv4(std::string_view text) {
  // The same strict dotted quad the connection commands accept.
  return parse_dotted_quad(text);
}

std::string ipv4_text(const Ipv4& ip) {
  return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
         std::to_string(ip[3]);
}

bool is_private_ipv4(const Ipv4& ip) {
  return ip[0] == 10 || (ip[0] == 172 && ip[1] >= 16 && ip[1] <= 31) || (ip[0] == 192 && ip[1] == 168);
}

namespace {

template <typename T>
void first_wins(std::optional<T>& into, const std::optional<T>& incoming) {
  if (!into && incoming) into = incoming;
}

}  // namespace

void merge_candidate(SurveyCandidate& into, const SurveyCandidate& incoming) {
  for (const auto& s : incoming.services) {
    if (std::find(into.services.begin(), into.services.end(), s) == into.services.end()) into.services.push_back(s);
  }
  into.names.insert(into.names.end(), incoming.names.begin(), incoming.names.end());
  first_wins(into.mac, incoming.mac);
  first_wins(into.name, incoming.name);
  first_wins(into.brand, incoming.brand);
  first_wins(into.model, incoming.model);
  first_wins(into.android_version, incoming.android_version);
  first_wins(into.precheck, incoming.precheck);
  into.probed = into.probed || incoming.probed;
  first_wins(into.probe_outcome, incoming.probe_outcome);
}

std::vector<SurveyCandidate> merge_candidates(const std::vector<SurveyCandidate>& candidates) {
  std::map<Ipv4, SurveyCandidate> by_address;  // std::array compares octet by octet
  std::vector<SurveyCandidate> unreadable;
  for (const auto& c : candidates) {
    auto ip = parse_ipv4(c.ip);
    if (!ip) {
      unreadable.push_back(c);
      continue;
    }
    auto [it, fresh] = by_address.try_emplace(*ip);
    if (fresh) it->second.ip = c.ip;
    merge_candidate(it->second, c);
  }
  std::vector<SurveyCandidate> out;
  out.reserve(by_address.size() + unreadable.size());
  for (auto& [ip, c] : by_address) out.push_back(std::move(c));
  for (auto& c : unreadable) out.push_back(std::move(c));
  return out;
}

}  // namespace tarsel
