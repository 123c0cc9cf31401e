#pragma once
// SSDP/DIAL search: four M-SEARCH requests to 239.255.255.250:1900, then the
// unicast replies of a fixed window, one candidate per reply from a private
// IPv4 address.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/candidates.h"

namespace tarsel {

inline constexpr std::size_t kSsdpBufferSize = 2048;

// The request for one search target, as sent.
std::string ssdp_request(std::string_view search_target);
// The search targets, in the order sent.
const std::vector<std::string_view>& ssdp_search_targets();

// Header name (ASCII-lower-cased) -> value; the first line is skipped, the
// last of repeated names wins.
std::map<std::string, std::string> parse_ssdp_headers(std::string_view text);

// The candidate one reply from `sender` gives.
SurveyCandidate ssdp_candidate(const std::string& sender, std::string_view reply_bytes);

// Blocking for `window` (replies never end it early; SsdpReplies bounds
// what is kept); never fails.
std::vector<SurveyCandidate> ssdp_search(std::chrono::milliseconds window);

}  // namespace tarsel
