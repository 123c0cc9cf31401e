// The browser's event streams and service records, without any traffic.
#include <gtest/gtest.h>

#include <thread>

#include "device/multicast/mdns_browser.h"

namespace tarsel::mdns {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(BrowseStream, DeliversInOrderThenTimesOutThenCloses) {
  BrowseStream s;
  BrowseEvent ev;
  EXPECT_EQ(s.try_next(ev), BrowseStream::Next::timeout);
  auto t0 = Clock::now();
  EXPECT_EQ(s.next_until(t0 + 30ms, ev), BrowseStream::Next::timeout);
  EXPECT_GE(Clock::now() - t0, 30ms);

  s.push({BrowseEventKind::service_found, "a", {}});
  s.push({BrowseEventKind::service_resolved, "b", {}});
  std::thread later([&] {
    std::this_thread::sleep_for(20ms);
    s.push({BrowseEventKind::search_stopped, {}, {}});
    s.close();
  });
  std::vector<std::pair<BrowseEventKind, std::string>> got;
  while (s.next_until(Clock::now() + 5s, ev) == BrowseStream::Next::event) got.emplace_back(ev.kind, ev.full_name);
  later.join();
  EXPECT_EQ(got, (std::vector<std::pair<BrowseEventKind, std::string>>{{BrowseEventKind::service_found, "a"},
                                                                       {BrowseEventKind::service_resolved, "b"},
                                                                       {BrowseEventKind::search_stopped, ""}}));
  s.push({BrowseEventKind::service_found, "late", {}});  // after close: dropped
  EXPECT_EQ(s.try_next(ev), BrowseStream::Next::closed);
}

TEST(ServiceInfo, TxtLookupIgnoresCaseAndTakesTheFirst) {
  ServiceInfo s;
  s.txt = {{"FN", "Living Room TV"}, {"fn", "second"}, {"flag", std::nullopt}};
  ASSERT_TRUE(s.txt_property("fn"));
  EXPECT_EQ(s.txt_property("fn")->value, "Living Room TV");
  EXPECT_EQ(s.txt_property("FLAG")->value, std::nullopt);
  EXPECT_EQ(s.txt_property("md"), nullptr);
}

TEST(MdnsBrowser, RefusesABadTypeAndClosesStreamsAtShutdown) {
  auto browser = MdnsBrowser::start();
  ASSERT_TRUE(browser);
  browser->disable_all_interfaces();  // nothing may leave this machine
  EXPECT_TRUE(browser->interfaces().empty());
  EXPECT_FALSE(browser->enable_interface(Ipv4{192, 0, 2, 1}));  // no interface has it
  std::string error;
  EXPECT_EQ(browser->browse("_x.._tcp.local.", &error), nullptr);
  EXPECT_EQ(error, "invalid service type");
  auto stream = browser->browse("_adb-tls-connect._tcp.local.");
  ASSERT_TRUE(stream);
  browser->shutdown();
  BrowseEvent ev;
  std::vector<BrowseEventKind> kinds;
  while (stream->try_next(ev) == BrowseStream::Next::event) kinds.push_back(ev.kind);
  EXPECT_EQ(kinds, (std::vector<BrowseEventKind>{BrowseEventKind::search_started, BrowseEventKind::search_stopped}));
  EXPECT_EQ(stream->try_next(ev), BrowseStream::Next::closed);
  EXPECT_EQ(browser->browse("_adb-tls-connect._tcp.local.", &error), nullptr);
}

}  // namespace
}  // namespace tarsel::mdns
