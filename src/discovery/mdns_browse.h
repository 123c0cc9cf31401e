#pragma once
// The survey's multicast DNS browse: five service types listened to for a
// time budget, every resolved instance turned into one candidate per IPv4
// address.
#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

#include "device/multicast/mdns_browser.h"
#include "discovery/candidates.h"

namespace tarsel::discovery {

// The service types browsed, in order.
const std::vector<std::string_view>& survey_service_types();

// A flood of announcements stops being collected here.
inline constexpr std::size_t kMaxBrowseCandidates = 1024;

// "_googlecast._tcp.local." -> "_googlecast._tcp".
std::string service_label(std::string_view service_type);

// The candidates of one resolved instance of `service_type`: one per IPv4
// address, none for IPv6.
std::vector<SurveyCandidate> browse_candidates(std::string_view service_type, const mdns::ServiceInfo& service);

// Blocking for the budget (at once with an empty list when the browser
// cannot start); never fails.
std::vector<SurveyCandidate> browse_multicast_dns(std::chrono::milliseconds budget);

}  // namespace tarsel::discovery
