#pragma once
// The replies one SSDP search keeps. A busy LAN answers every search target
// several times over and a hostile peer can answer without end, so the
// search listens for its whole window and bounds what it keeps instead: a
// reply that repeats one already kept from the same sender is dropped, and
// each sender and the number of senders have a cap.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "discovery/candidates.h"

namespace tarsel {

// Distinct replies kept per sender: a device answers each of the four
// search targets once, and "ssdp:all" once per service it offers.
inline constexpr std::size_t kMaxSsdpRepliesPerSender = 16;
// Senders kept per search: four times the hosts a survey may scan.
inline constexpr std::size_t kMaxSsdpSenders = 4096;

class SsdpReplies {
 public:
  // Keeps the reply's candidate unless it repeats one of its sender's, or
  // a cap is reached; true when kept.
  bool add(SurveyCandidate reply);
  // The kept candidates in arrival order.
  std::vector<SurveyCandidate> take() { return std::move(kept_); }

 private:
  std::vector<SurveyCandidate> kept_;
  std::map<std::string, std::set<std::vector<std::string>>> seen_;  // sender -> names of kept replies
};

}  // namespace tarsel
