// The console's read-only TV commands (device_details, device_overview) and
// the readers behind them.
#include <gtest/gtest.h>

#include <fstream>

#include "provisioning/console/device_reads.h"
#include "provisioning/tv_scripts.h"

namespace tarsel {
namespace {

using testing::package_listing;
using testing::Scripted;

const std::string kDf =
    "Filesystem     1K-blocks    Used Available Use% Mounted on\n/dev/block/dm-5  8000000 4000000   3990000  50% "
    "/data\n";

TEST(DataPartitionSize, Table) {
  struct Case {
    std::string output;
    std::optional<DataPartitionSize> want;
  };
  const Case cases[] = {
      {kDf, DataPartitionSize{8000000ull * 1024, 3990000ull * 1024}},
      {"/dev/x 100 20 +80 20% /data  \r\n", DataPartitionSize{102400, 81920}},  // trailing blanks, CRLF, "+"
      {"/dev/x 100 20 80 20% /data/media\n", std::nullopt},                     // not the data partition
      {"/dev/x 100 -   /data\n/dev/y 1 1 1 1% /data\n", std::nullopt},          // first line wins: a defect
      {"100 20 /data\n", std::nullopt},                                         // three fields
      {"/dev/x 1.5G 2 3 4% /data\n", std::nullopt},
      {"/dev/x 99999999999999999999 2 3 4% /data\n", std::nullopt},  // beyond 64 bits
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_data_partition_size(c.output), c.want) << c.output;
}

TEST(MacAddress, Table) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"AA:bb:0C:1d:2E:3f\n", "aa:bb:0c:1d:2e:3f"},
      {"  a0:b1:c2:d3:e4:f5\r\n", "a0:b1:c2:d3:e4:f5"},
      {"02:00:00:00:00:00\n", std::nullopt},
      {"00:00:00:00:00:00", std::nullopt},
      {"a0-b1-c2-d3-e4-f5", std::nullopt},
      {"a0:b1:c2:d3:e4", std::nullopt},
      {"a0:b1:c2:d3:e4:g5", std::nullopt},
      {"a0:b1:c2:d3:e4:f5:", std::nullopt},
      {"cat: /sys/class/net/wlan0/address: No such file or directory", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(parse_mac_address(in), want) << in;
}

TEST(AddressListing, Table) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"1: lo    inet 127.0.0.1/8 scope host lo\n2: wlan0    inet 192.168.1.44/24 brd 192.168.1.255 scope global "
       "wlan0\n",
       "192.168.1.44"},
      {"3: eth0    inet 127.0.0.2/8 scope host eth0\n4: eth0 inet 10.0.0.9/8\n", "10.0.0.9"},
      {"2: wlan0 inet 192.168.01.4/24\n", std::nullopt},  // leading zero
      {"2: wlan0 inet 192.168.1.256/24\n", std::nullopt},
      {"2: wlan0 inet\n3: eth0 inet6 fe80::1/64\n", std::nullopt},
      {"2: wlan0 inet 172.16.0.5\n", "172.16.0.5"},  // no prefix length
      {"", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(parse_address_listing(in), want) << in;
}

TEST(SerialAddress, Table) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"192.168.1.20:5555", "192.168.1.20"},
      {"fe80:0:0:0:0:0:0:1:5555", "fe80::1"},
      {"adb-SER123-abc._adb-tls-connect._tcp", std::nullopt},
      {"SER123", std::nullopt},
      {"192.168.01.20:5555", std::nullopt},
      {"tv.local:5555", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(serial_ip_literal(in), want) << in;
}

TEST(DeviceName, Table) {
  const std::pair<Scripted<std::string>, std::string> cases[] = {
      {s("  Lobby TV \n"), "Lobby TV"},
      {s("null\n"), "Bravia"},
      {s("\n"), "Bravia"},
      {s("java.lang.SecurityException: denied\n"), "Bravia"},
      {AdbError::offline(), "Bravia"},
  };
  for (const auto& [reply, want] : cases) {
    ScriptedAdbBackend tv;
    tv.on_shell_sequence(s(kDeviceNameRead), {reply});
    EXPECT_EQ(read_device_name(tv, "TV", "Bravia"), want);
  }
}

struct ConsoleReads : ::testing::Test {
  TestApp app;
  std::shared_ptr<ScriptedAdbBackend> tv = std::make_shared<ScriptedAdbBackend>();
  void SetUp() override {
    app.state.store_adb(tv);
    tv->on_props("", DeviceProps{"HW1", "Bravia", "Sony", "11", 30});
  }
};

TEST_F(ConsoleReads, DetailsOfATypicalTv) {
  tv->on_shell(s(kDataPartitionRead), kDf);
  tv->on_shell(s(kWifiMacRead), "02:00:00:00:00:00\n");  // the placeholder: eth0 is read instead
  tv->on_shell(s(kEthernetMacRead), "3C:5A:B4:01:02:03\n");
  tv->on_shell(s(kDeviceNameRead), "Room 101\n");
  tv->on_shell(s(kAddressListing), "1: lo inet 127.0.0.1/8\n2: eth0    inet 10.1.2.3/16 brd 10.1.255.255\n");
  Answer a = app.call("device_details", {{"serial", "USB1"}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(
      a.value.dump(),
      R"({"name":"Room 101","manufacturer":"Sony","model":"Bravia","androidVersion":"11","sdk":30,)"
      R"("storageFreeBytes":4085760000,"storageTotalBytes":8192000000,"ip":"10.1.2.3","mac":"3c:5a:b4:01:02:03"})");
  EXPECT_TRUE(tv->unexpected().empty());
}

TEST_F(ConsoleReads, DetailsOfATvThatGoesOfflineAfterItsProperties) {
  for (auto cmd : {kDataPartitionRead, kWifiMacRead, kEthernetMacRead, kDeviceNameRead, kAddressListing})
    tv->on_shell(s(cmd), AdbError::offline());
  Answer a = app.call("device_details", {{"serial", "USB1"}});
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value.dump(), R"({"name":"Bravia","manufacturer":"Sony","model":"Bravia","androidVersion":"11","sdk":30,)"
                            R"("storageFreeBytes":null,"storageTotalBytes":null,"ip":null,"mac":null})");
  // A network serial gives the address without a listing.
  tv->clear_calls();
  a = app.call("device_details", {{"serial", "192.168.1.20:5555"}});
  EXPECT_EQ(a.value["ip"], "192.168.1.20");
  for (const auto& cmd : tv->shell_commands()) EXPECT_NE(cmd, s(kAddressListing));
}

TEST_F(ConsoleReads, FailedPropertyReadsAnswerTheErrorText) {
  tv->on_shell_for("OFF", "getprop ro.serialno", AdbError::offline());
  tv->on_shell_for("SLOW", "getprop ro.product.model", AdbError::timeout("getprop ro.product.model", 30));
  for (const auto* cmd : {"device_details", "device_overview"}) {
    EXPECT_EQ(app.call(cmd, {{"serial", "OFF"}}).error_text(), "device offline") << cmd;
    EXPECT_EQ(app.call(cmd, {{"serial", "SLOW"}}).error_text(), "timeout: getprop ro.product.model (30 s)") << cmd;
  }
  EXPECT_TRUE(tv->shell_commands("OFF") == std::vector<std::string>(2, "getprop ro.serialno"));
}

TEST_F(ConsoleReads, OverviewCases) {
  const std::string rec_path = (app.folders.root() / "data" / "launcher-records.json").string();
  struct Case {
    std::string name, serial, package, resolve, owners;
    std::string want;
  };
  const Case cases[] = {
      {"no launcher app", "USB1", testing::kPackageAbsent, testing::kResolveChooser, testing::kOwnersNone,
       R"({"serial":"USB1","name":"Lobby","model":"Bravia","androidVersion":"11","sdk":30,"ip":"10.0.0.7",)"
       R"("installed":null,"launcher":{"current":null,"isOurs":false,"recorded":null,"deviceOwner":false}})"},
      {"provisioned over the network", "192.168.1.20:5555", package_listing(120), testing::kResolveLauncher,
       testing::kOwnersLauncher,
       R"({"serial":"192.168.1.20:5555","name":"Lobby","model":"Bravia","androidVersion":"11","sdk":30,)"
       R"("ip":"192.168.1.20","installed":{"versionName":"1.2.0","versionCode":120},"launcher":{"current":)"
       R"("dev.morvane.iptv/.app.MainActivity","isOurs":true,"recorded":"com.google.android.tvlauncher/.MainActivity","deviceOwner":true}})"},
      {"a version code without a name", "USB1",
       "  Package [dev.morvane.iptv] (4b3c2a1):\n    versionCode=77 minSdk=21\n    versionName=\n",
       "priority=0 isDefault=true\ncom.google.android.tvlauncher/.MainActivity\n", testing::kOwnersNone,
       R"({"serial":"USB1","name":"Lobby","model":"Bravia","androidVersion":"11","sdk":30,"ip":"10.0.0.7",)"
       R"("installed":{"versionName":null,"versionCode":77},"launcher":{"current":)"
       R"("com.google.android.tvlauncher/.MainActivity","isOurs":false,"recorded":null,"deviceOwner":false}})"},
  };
  fs::create_directories(app.folders.root() / "data");
  std::ofstream(rec_path)
      << R"({"HW1-NET": {"previous": "com.google.android.tvlauncher/.MainActivity", "recorded_at": 1700000000}})";
  for (const auto& c : cases) {
    auto t = std::make_shared<ScriptedAdbBackend>();
    app.state.store_adb(t);
    t->on_props("", DeviceProps{c.serial == "USB1" ? "HW1" : "HW1-NET", "Bravia", "Sony", "11", 30});
    t->on_shell(s(kDeviceNameRead), "Lobby\n");
    t->on_shell(s(kAddressListing), "2: wlan0 inet 10.0.0.7/24\n");
    t->on_shell(s(L::kPackageListing), c.package);
    t->on_shell(s(L::kResolveHome), c.resolve);
    t->on_shell(s(L::kOwnerListing), c.owners);
    Answer a = app.call("device_overview", {{"serial", c.serial}});
    ASSERT_TRUE(a.ok) << c.name << ": " << a.value;
    EXPECT_EQ(a.value.dump(), c.want) << c.name;
    EXPECT_TRUE(t->unexpected().empty()) << c.name;
    if (c.serial != "USB1")
      for (const auto& cmd : t->shell_commands()) EXPECT_NE(cmd, s(kAddressListing)) << c.name;
  }
}

TEST_F(ConsoleReads, OverviewOfATvThatGoesOfflineAfterItsPropertiesIsTheErrorText) {
  tv->on_shell(s(kDeviceNameRead), "Lobby\n");
  tv->on_shell(s(kAddressListing), "");
  tv->on_shell(s(L::kPackageListing), AdbError::offline());
  EXPECT_EQ(app.call("device_overview", {{"serial", "USB1"}}).error_text(), "device offline");
  tv->on_shell(s(L::kPackageListing), package_listing(120));
  tv->on_shell(s(L::kResolveHome), AdbError::timeout("cmd package", 30));
  EXPECT_EQ(app.call("device_overview", {{"serial", "USB1"}}).error_text(), "timeout: cmd package (30 s)");
}

TEST_F(ConsoleReads, OverviewNeedsTheDataFolderAfterTheBackend) {
  app.folders.unresolvable = true;
  EXPECT_EQ(app.call("device_overview", {{"serial", "USB1"}}).error_text(), "unknown path");
  EXPECT_TRUE(tv->calls().empty());
  TestApp bare;
  bare.folders.unresolvable = true;
  EXPECT_EQ(bare.call("device_overview", {{"serial", "USB1"}}).error_text(), "adb not ready");
  EXPECT_EQ(bare.call("device_details", {{"serial", "USB1"}}).error_text(), "adb not ready");
  EXPECT_EQ(bare.call("device_details", Json::object()).error_text(),
            "invalid args `serial` for command `device_details`: command device_details missing required key serial");
}

}  // namespace
}  // namespace tarsel
