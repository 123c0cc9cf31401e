#include <gtest/gtest.h>

#include "device/adb/device_entry.h"

namespace tarsel {
namespace {

using T = DeviceTransport;
using S = DeviceState;

TEST(DeviceLine, Table) {
  struct Case {
    std::string line;
    std::optional<DeviceEntry> entry;
  };
  const Case cases[] = {
      {"SERIAL1 device product:p1 model:Big_Screen_TV transport_id:3",
       DeviceEntry{"SERIAL1", "Big Screen TV", T::usb, S::device}},
      {"127.0.0.2:5555         device product:simtv model:Sim_TV_55 device:simtv transport_id:1",
       DeviceEntry{"127.0.0.2:5555", "Sim TV 55", T::tcp, S::device}},
      {"127.0.0.3:5555         unauthorized transport_id:4",
       DeviceEntry{"127.0.0.3:5555", {}, T::tcp, S::unauthorized}},
      {"127.0.0.4:5555         offline transport_id:5", DeviceEntry{"127.0.0.4:5555", {}, T::tcp, S::offline}},
      {"192.168.1.20:99999 device", DeviceEntry{"192.168.1.20:99999", {}, T::usb, S::device}},
      {"192.168.1.20: device", DeviceEntry{"192.168.1.20:", {}, T::usb, S::device}},
      {":5555 device", DeviceEntry{":5555", {}, T::usb, S::device}},
      {"192.168.1.20:+5555 device", DeviceEntry{"192.168.1.20:+5555", {}, T::tcp, S::device}},
      {"adb-R58M1234-AbCdEf._adb-tls-connect._tcp device",
       DeviceEntry{"adb-R58M1234-AbCdEf._adb-tls-connect._tcp", {}, T::tcp, S::device}},
      {"adb-X._adb-tls-connect._tcp.:x device", DeviceEntry{"adb-X._adb-tls-connect._tcp.:x", {}, T::tcp, S::device}},
      {"X device model:A_B model:C", DeviceEntry{"X", "A B", T::usb, S::device}},
      {"X device model:", DeviceEntry{"X", "", T::usb, S::device}},
      {"X\tbootloader", DeviceEntry{"X", {}, T::usb, S::unknown}},
      {"X\xE2\x80\x83"
       "Device",
       DeviceEntry{"X", {}, T::usb, S::unknown}},  // em space separates; case matters
      // A Linux USB TV without udev permission.
      {"0123456789ABCDEF       no permissions (missing udev rules? user is in the plugdev group); see "
       "[http://developer.android.com/tools/device.html] usb:1-1 transport_id:2",
       DeviceEntry{"0123456789ABCDEF", {}, T::usb, S::unknown}},
      {"SERIAL_ONLY", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_device_line(c.line), c.entry) << c.line;
}

TEST(DevicesOutput, HeaderDroppedCrLfAndTrailingEmptyLine) {
  EXPECT_TRUE(parse_devices_output("").empty());
  EXPECT_TRUE(parse_devices_output("List of devices attached\n\n").empty());
  auto list =
      parse_devices_output("List of devices attached\r\n127.0.0.2:5555 device model:M\r\nUSB1\tunauthorized\r\n\r\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (DeviceEntry{"127.0.0.2:5555", "M", T::tcp, S::device}));
  EXPECT_EQ(list[1], (DeviceEntry{"USB1", {}, T::usb, S::unauthorized}));
  // The first line is dropped whatever it says; a last line without "\n" counts.
  EXPECT_EQ(parse_devices_output("A device\nB offline").size(), 1u);
}

TEST(DevicesOutput, JsonKeyOrder) {
  EXPECT_EQ(serialize_device_entry({"S", {}, T::usb, S::unknown}).dump(),
            R"({"serial":"S","transport":"usb","state":"unknown"})");
  EXPECT_EQ(serialize_device_entry({"1.2.3.4:5555", "Sim TV", T::tcp, S::device}).dump(),
            R"({"serial":"1.2.3.4:5555","transport":"tcp","state":"device","model":"Sim TV"})");
}

}  // namespace
}  // namespace tarsel
