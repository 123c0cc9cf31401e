#include "discovery/ssdp_replies.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

SurveyCandidate reply(const std::string& ip, std::vector<std::string> names) {
  SurveyCandidate c;
  c.ip = ip;
  c.names = std::move(names);
  return c;
}

TEST(SsdpReplies, RepeatsAreDroppedAndDistinctRepliesKeptInArrivalOrder) {
  SsdpReplies r;
  EXPECT_TRUE(r.add(reply("10.0.0.5", {"Linux UPnP/1.0", "ssdp:all", "uuid:tv"})));
  EXPECT_TRUE(r.add(reply("10.0.0.6", {"Linux UPnP/1.0", "ssdp:all", "uuid:tv"})));  // same names, other sender
  EXPECT_FALSE(r.add(reply("10.0.0.5", {"Linux UPnP/1.0", "ssdp:all", "uuid:tv"})));
  EXPECT_TRUE(r.add(reply("10.0.0.5", {"Linux UPnP/1.0", "urn:dial-multiscreen-org:service:dial:1", "uuid:tv"})));
  EXPECT_TRUE(r.add(reply("10.0.0.5", {})));
  EXPECT_FALSE(r.add(reply("10.0.0.5", {})));
  auto kept = r.take();
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0].ip, "10.0.0.5");
  EXPECT_EQ(kept[1].ip, "10.0.0.6");
  EXPECT_EQ(kept[2].names[1], "urn:dial-multiscreen-org:service:dial:1");
  EXPECT_TRUE(kept[3].names.empty());
}

TEST(SsdpReplies, AFloodingSenderIsCappedWithoutCrowdingOutOthers) {
  SsdpReplies r;
  for (int i = 0; i < 1030; ++i) r.add(reply("192.168.1.66", {"flood", "uuid:" + std::to_string(i)}));
  EXPECT_TRUE(r.add(reply("192.168.1.20", {"Samsung SmartTV"})));
  auto kept = r.take();
  ASSERT_EQ(kept.size(), kMaxSsdpRepliesPerSender + 1);
  EXPECT_EQ(kept.back().ip, "192.168.1.20");
}

TEST(SsdpReplies, SendersBeyondTheCapAreDropped) {
  SsdpReplies r;
  for (std::size_t i = 0; i < kMaxSsdpSenders; ++i) ASSERT_TRUE(r.add(reply("s" + std::to_string(i), {})));
  EXPECT_FALSE(r.add(reply("one-too-many", {})));
  EXPECT_TRUE(r.add(reply("s0", {"a second reply of a known sender"})));
  EXPECT_EQ(r.take().size(), kMaxSsdpSenders + 1);
}

}  // namespace
}  // namespace tarsel
