// AdbExe at adb's limits, against the fake adb answering `devices [-l]` as
// adb 29's client prints what its server sends (fake_adb.py
// as_adb_client_prints): a list past 64 KiB arrives cut, and a connect that
// would pass the most one server holds is refused before adb runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "device/adb/adb_exe.h"
#include "simtv/sim_test.h"

namespace tarsel {
namespace {

using testing::failure_of;
using testing::FakeAdb;

const std::string kFixtures = TARSEL_DEVICE_FIXTURES;

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> argvs(const FakeAdb& fake) {
  std::vector<std::string> out;
  for (const auto& c : fake.calls()) {
    std::string a;
    for (const auto& w : c["argv"]) a += (a.empty() ? "" : " ") + w.get<std::string>();
    out.push_back(a);
  }
  return out;
}

// The fake prints, byte for byte, what adb 29 printed for 800 simulated TVs
// from the list its server sent: the fifth length digit, then the first
// 0x118d - 1 of 71,892 bytes.
TEST(AdbExeLimits, TheFakePrintsACutListAsAdb29Does) {
  FakeAdb fake;
  fake.scenario({{"default", {{"device_list_file", kFixtures + "/server_devices_l_800.txt"}}}});
  EXPECT_EQ(testing::run_capture(fake.path(), {"devices", "-l"}), read_whole(kFixtures + "/devices_l_800.txt"));
}

// Lists of `count` equal lines of `width` bytes, `-l` and plain, for the
// serials of the captured 800.
struct Lists {
  std::string with_models, plain;
  std::vector<std::string> serials;
};
Lists lists_of(std::size_t count, std::size_t width) {
  std::istringstream server(read_whole(kFixtures + "/server_devices_l_800.txt"));
  Lists out;
  for (std::string line; out.serials.size() < count && std::getline(server, line);) {
    const std::string serial = line.substr(0, line.find(' '));
    std::string l = serial + std::string(23 - serial.size(), ' ') + "device product:simtv model:Sim_TV_";
    const std::string tail = " device:simtv transport_id:" + std::to_string(out.serials.size() + 1) + "\n";
    l += std::string(width - l.size() - tail.size(), 'X') + tail;
    out.with_models += l;
    out.plain += serial + "\tdevice\n";
    out.serials.push_back(serial);
  }
  return out;
}

TEST(AdbExeLimits, EveryTvListedWhateverTheListsLength) {
  struct Case {
    std::size_t count, width;
    std::vector<std::string> runs;
    std::size_t with_model;
  };
  const Case cases[] = {
      {45, 91, {"devices -l"}, 45},                // 4,095 bytes: cannot be cut
      {45, 92, {"devices -l", "devices"}, 45},     // 4,140: checked against plain `devices`, agrees
      {257, 255, {"devices -l", "devices"}, 257},  // 65,535: the last length that fits four digits
      {512, 128, {"devices -l", "devices"}, 31},   // 65,536: cut; 31 lines came whole
      {800, 100, {"devices -l", "devices"}, 49},   // 80,000
  };
  for (const auto& c : cases) {
    const Lists lists = lists_of(c.count, c.width);
    FakeAdb fake;
    fake.scenario(
        {{"by_args",
          {{"devices -l", {{"device_list", lists.with_models}}}, {"devices", {{"device_list", lists.plain}}}}}});
    const auto listed = make_adb_exe(fake.path())->adb_devices();
    ASSERT_EQ(listed.size(), c.count) << lists.with_models.size() << " bytes";
    std::size_t with_model = 0;
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(listed[i].serial, lists.serials[i]);
      with_model += listed[i].model.has_value() && listed[i].model->starts_with("Sim TV XX");
    }
    EXPECT_EQ(with_model, c.with_model) << lists.with_models.size() << " bytes";
    EXPECT_EQ(argvs(fake), c.runs) << lists.with_models.size() << " bytes";
  }
}

// Two lists that no cut explains, every time: never answered.
TEST(AdbExeLimits, AListThatKeepsChangingFails) {
  const Lists lists = lists_of(800, 100);
  FakeAdb fake;
  fake.scenario({{"by_args",
                  {{"devices -l", {{"device_list", lists.with_models}}},
                   {"devices", {{"device_list", lists.plain.substr(lists.plain.find('\n') + 1)}}}}}});
  EXPECT_EQ(failure_of([&] { make_adb_exe(fake.path())->adb_devices(); }),
            AdbError::io("adb's device list changed while it was read (799 TVs listed); list again"));
  EXPECT_EQ(argvs(fake).size(), 8u);  // four pairs
}

TEST(AdbExeLimits, AConnectPastTheCeilingIsRefusedBeforeAdbRunsIt) {
  FakeAdb fake;
  fake.scenario(
      {{"by_args",
        {{"devices -l", {{"stdout", "List of devices attached\n10.0.0.5:5555 device\n10.0.0.6:5555 offline\n\n"}}},
         {"version", {{"stdout", "Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\n"}}},
         {"connect 10.0.0.5:5555", {{"stdout", "already connected to 10.0.0.5:5555\n"}}},
         {"connect 10.0.0.7:5555", {{"stdout", "connected to 10.0.0.7:5555\n"}}}}}});
  auto full = make_adb_exe(fake.path(), {.device_ceiling = 2});
  const AdbError refused = AdbError::connect_failed(
      "adb 29.0.6-debian already holds 2 TVs and one adb server keeps at most 2; disconnect TVs that are done (adb "
      "disconnect, or restart the adb server) before connecting more");
  EXPECT_EQ(failure_of([&] { full->adb_connect("10.0.0.7", 5555); }), refused);
  EXPECT_EQ(argvs(fake), (std::vector<std::string>{"devices -l", "version"}));
  EXPECT_EQ(failure_of([&] { full->adb_switch_to_tcp("10.0.0.7", 5555, std::chrono::seconds(10), {}); }), refused);

  // A TV the server holds reconnects; with room, a new one connects.
  std::filesystem::remove(fake.dir() / "calls.jsonl");
  EXPECT_EQ(full->adb_connect("10.0.0.5", 5555).state, DeviceState::device);
  EXPECT_EQ(make_adb_exe(fake.path(), {.device_ceiling = 3})->adb_connect("10.0.0.7", 5555).serial, "10.0.0.7:5555");
  EXPECT_EQ(argvs(fake), (std::vector<std::string>{"devices -l", "connect 10.0.0.5:5555", "devices -l", "devices -l",
                                                   "connect 10.0.0.7:5555", "devices -l"}));
}

}  // namespace
}  // namespace tarsel
