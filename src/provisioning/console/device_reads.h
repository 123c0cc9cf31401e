#pragma once
// Reads of a TV's identity and network state that the console shows: its
// name, its IPv4 address, its MAC address and the size of its data
// partition. The readers run on the calling thread and never fail: a failed
// read gives the fallback or nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/adb/adb_backend.h"

namespace tarsel {

inline constexpr std::string_view kDeviceNameRead = "settings get global device_name";
inline constexpr std::string_view kAddressListing = "ip -o -4 addr show";
inline constexpr std::string_view kDataPartitionRead = "df -k /data";
inline constexpr std::string_view kWifiMacRead = "cat /sys/class/net/wlan0/address";
inline constexpr std::string_view kEthernetMacRead = "cat /sys/class/net/eth0/address";

// The global "device_name" setting, or `fallback` when the TV reports none.
std::string read_device_name(AdbBackend& adb, const std::string& serial, const std::string& fallback);
// The address in a network serial ("192.168.1.20:5555"), else the first
// non-loopback IPv4 address the TV lists.
std::optional<std::string> read_device_ip(AdbBackend& adb, const std::string& serial);
// The MAC address of wlan0, else of eth0.
std::optional<std::string> read_device_mac(AdbBackend& adb, const std::string& serial);

// The IP literal before the serial's last ":", in canonical form.
std::optional<std::string> serial_ip_literal(std::string_view serial);
// The first usable address in the output of kAddressListing.
std::optional<std::string> parse_address_listing(std::string_view output);
// Six lower-case hex pairs joined by ":", not all zero nor the 02:00:.. placeholder.
std::optional<std::string> parse_mac_address(std::string_view output);

struct DataPartitionSize {
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;
  bool operator==(const DataPartitionSize&) const = default;
};
// The "/data" line of kDataPartitionRead's output: total (field 2) and
// available (field 4), KiB times 1024; none for any defect.
std::optional<DataPartitionSize> parse_data_partition_size(std::string_view output);

}  // namespace tarsel
