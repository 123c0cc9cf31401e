#pragma once
// The survey's multicast DNS browse: five service types listened to for a
// time budget, every resolved instance turned into one candidate per IPv4
// address.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/multicast/mdns_browser.h"
#include "discovery/candidates.h"

namespace tarsel {

// The service types browsed, in order.
const std::vector<std::string_view>& survey_service_types();

// "_googlecast._tcp.local." -> "_googlecast._tcp".
std::string service_label(std::string_view service_type);

// The candidates of one resolved instance of `service_type`: one per IPv4
// address, none for IPv6.
std::vector<SurveyCandidate> browse_candidates(std::string_view service_type, const mdns::ServiceInfo& service);

// The candidates of a browse, one per (address, service type): the first
// instance resolved at an address keeps its place, and its later
// resolutions replace its candidate; other instances of the same type at
// that address add nothing. So a peer announcing thousands of instances
// costs one candidate per type.
class BrowseCandidateSet {
 public:
  void add(std::string_view service_type, const mdns::ServiceInfo& service);
  // In the order the (address, type) pairs were first seen.
  std::vector<SurveyCandidate> take();

 private:
  struct Slot {
    std::string instance;  // full name of the instance that holds the slot
    SurveyCandidate candidate;
  };
  std::vector<Slot> slots_;
  std::map<std::pair<std::string, std::string>, std::size_t> index_;  // (ip, service label) -> slot
};

// Blocking for the budget (at once with an empty list when the browser
// cannot start); never fails.
std::vector<SurveyCandidate> browse_multicast_dns(std::chrono::milliseconds budget);

}  // namespace tarsel
