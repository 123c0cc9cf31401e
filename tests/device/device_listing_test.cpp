// Reading adb's device list against its server's four-digit framing, over
// lists adb 29 printed for 100 and 800 simulated TVs (fixtures/: what the
// client printed for `devices -l` and `devices`, and the whole list the
// server sent for the 800).
#include "device/adb/device_listing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tarsel {
namespace {

const std::string kHeading = "List of devices attached\n";

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TARSEL_DEVICE_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the server sent, read as a whole list.
std::vector<DeviceEntry> server_list(const std::string& list) { return parse_devices_output(kHeading + list); }

// A client's reply from its lines: the heading, the lines, adb's own line feed.
std::string reply_of(const std::vector<std::string>& lines, bool ends_whole = true) {
  std::string out = kHeading;
  for (const auto& l : lines) out += l + "\n";
  if (!ends_whole && !lines.empty()) out.pop_back();
  return out + "\n";
}

std::vector<std::string> lines_of(const std::string& reply) {
  std::vector<std::string> out;
  std::istringstream in(reply.substr(kHeading.size()));
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

TEST(DeviceListing, AReplyShorterThanAMisreadLengthIsWhole) {
  EXPECT_EQ(uncut_device_listing(""), std::vector<DeviceEntry>{});
  EXPECT_EQ(uncut_device_listing(kHeading + "\n"), std::vector<DeviceEntry>{});
  const std::string one = kHeading + "127.0.0.2:5555         device product:simtv model:Sim_TV_55 device:simtv\n\n";
  EXPECT_EQ(uncut_device_listing(one), parse_devices_output(one));
  // A fake's list without adb's last line feed is read as before.
  EXPECT_EQ(uncut_device_listing(kHeading + "X unauthorized\n")->size(), 1u);

  // 4,095 bytes between the heading and adb's own line feed can only be
  // whole; from 4,096 on the reply may be a misread five-digit length.
  const auto list_of = [](std::size_t bytes) { return std::string(bytes - 8, 'S') + " device\n"; };
  EXPECT_TRUE(uncut_device_listing(kHeading + list_of(4095) + "\n"));
  EXPECT_FALSE(uncut_device_listing(kHeading + list_of(4096) + "\n"));
  EXPECT_FALSE(uncut_device_listing(fixture("devices_l_100.txt")));
  EXPECT_FALSE(uncut_device_listing(fixture("devices_l_800.txt")));
}

TEST(DeviceListing, ListsEveryTvWithItsTrueSerial) {
  const std::string cut = fixture("devices_l_800.txt"), plain = fixture("devices_800.txt");
  const auto truth = server_list(fixture("server_devices_l_800.txt"));
  ASSERT_EQ(truth.size(), 800u);
  // adb 29 printed the length's fifth digit and about a sixteenth of the list.
  const auto printed = parse_devices_output(cut);
  ASSERT_LT(printed.size(), 60u);
  EXPECT_EQ(printed[0].serial, "4" + truth[0].serial);

  auto whole = checked_device_listing(cut, plain);
  ASSERT_TRUE(whole) << adb_error_display(whole.error());
  ASSERT_EQ(whole.value().size(), 800u);
  std::size_t with_model = 0;
  for (std::size_t i = 0; i < truth.size(); ++i) {
    const auto& got = whole.value()[i];
    EXPECT_EQ(got.serial, truth[i].serial);
    EXPECT_EQ(got.state, truth[i].state);
    EXPECT_EQ(got.transport, DeviceTransport::tcp);
    if (got.model) EXPECT_EQ(got.model, truth[i].model) << got.serial;  // never the cut line's
    with_model += got.model.has_value();
  }
  // Each TV whose `-l` line came whole keeps its model: all printed lines but the cut last.
  EXPECT_EQ(with_model, printed.size() - 1);
}

TEST(DeviceListing, AWholeLongListIsTheAnswer) {
  const std::string l100 = fixture("devices_l_100.txt");
  auto r = checked_device_listing(l100, fixture("devices_100.txt"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), parse_devices_output(l100));
  EXPECT_EQ(r.value()[0].model, "Sim TV 55");
}

TEST(DeviceListing, WhatNoCutExplainsIsNeverAnswered) {
  const std::string cut = fixture("devices_l_800.txt"), plain800 = fixture("devices_800.txt");
  const std::string l100 = fixture("devices_l_100.txt"), plain100 = fixture("devices_100.txt");
  auto plain_lines = lines_of(plain800);
  auto cut_lines = lines_of(cut);

  // A TV came or went between the two runs.
  auto without_first = plain_lines;
  without_first.erase(without_first.begin());
  auto without_tenth = plain_lines;
  without_tenth.erase(without_tenth.begin() + 10);
  auto one_more = lines_of(plain100);
  one_more.push_back("127.201.99.2:5555\tdevice");
  // A cut reply whose last line happens to end whole still reads as cut.
  auto at_line_end = cut_lines;
  at_line_end.pop_back();

  const auto changed = [](int listed) {
    return "io: adb's device list changed while it was read (" + std::to_string(listed) + " TVs listed); list again";
  };
  struct Case {
    const char* what;
    std::string with_models, plain;
    std::optional<std::size_t> listed;  // else the error
    std::string error;
  };
  const Case cases[] = {
      {"cut at a line's end", reply_of(at_line_end), plain800, 800, ""},
      {"the first TV gone", cut, reply_of(without_first), {}, changed(799)},
      {"a TV gone within the cut part", cut, reply_of(without_tenth), {}, changed(799)},
      {"a TV came after the whole `-l` reply", l100, reply_of(one_more), 100, ""},
      {"no plain list", cut, "", {}, changed(0)},
      {"the first serial not spilled",
       reply_of({cut_lines.begin() + 1, cut_lines.end()}, false),
       plain800,
       {},
       changed(800)},
  };
  for (const auto& c : cases) {
    auto r = checked_device_listing(c.with_models, c.plain);
    if (c.listed) {
      ASSERT_TRUE(r) << c.what << ": " << adb_error_display(r.error());
      EXPECT_EQ(r.value().size(), *c.listed) << c.what;
    } else {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(adb_error_display(r.error()), c.error) << c.what;
    }
  }
}

// Past about 2,500 network TVs the plain list is cut as well: the error
// says about how many TVs adb holds, from the length the cut reply hides.
TEST(DeviceListing, APlainListCutTooSaysHowManyTvsAdbHolds) {
  std::string list;
  for (int i = 0; i < 3000; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "127.9.%03d.%03d:5555\tdevice\n", 10 + i / 250, i % 250);
    list += line;
  }
  char length[8];
  std::snprintf(length, sizeof length, "%04zx", list.size());  // five digits
  const std::size_t misread = std::stoul(std::string(length, 4), nullptr, 16);
  const std::string plain = kHeading + length[4] + list.substr(0, misread - 1) + "\n";

  auto r = checked_device_listing(fixture("devices_l_800.txt"), plain);
  ASSERT_FALSE(r);
  EXPECT_EQ(adb_error_display(r.error()),
            "io: adb holds about 3000 TVs, more than its device list can carry whole; disconnect TVs that are done "
            "(adb disconnect, or restart the adb server), then list again");
}

}  // namespace
}  // namespace tarsel
