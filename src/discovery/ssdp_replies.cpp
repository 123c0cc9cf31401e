#include "discovery/ssdp_replies.h"

namespace tarsel {

bool SsdpReplies::add(SurveyCandidate reply) {
  // A candidate from SSDP is its sender and its names; the brand follows
  // from the names, so equal names are an equal reply.
  auto sender = seen_.find(reply.ip);
  if (sender == seen_.end()) {
    if (seen_.size() >= kMaxSsdpSenders) return false;
    sender = seen_.emplace(reply.ip, std::set<std::vector<std::string>>{}).first;
  }
  auto& names = sender->second;
  if (names.size() >= kMaxSsdpRepliesPerSender || !names.insert(reply.names).second) return false;
  kept_.push_back(std::move(reply));
  return true;
}

}  // namespace tarsel
