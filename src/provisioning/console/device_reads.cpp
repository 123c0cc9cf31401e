#include "provisioning/console/device_reads.h"

#include "core/decimal.h"
#include "core/text_lines.h"
#include "core/utf8_text.h"
#include "platform/ip_text.h"
#include "provisioning/tv_text.h"

namespace tarsel {
namespace {

// The line without its trailing white space.
std::string_view trim_end(std::string_view line) {
  std::string_view t = utf8_trim(line);
  if (t.empty()) return {};
  return line.substr(0, static_cast<std::size_t>(t.data() + t.size() - line.data()));
}

// Four decimal numbers 0-255 joined by ".", no leading zeros, at most 15 characters.
bool is_strict_dotted_quad(std::string_view text) {
  if (text.empty() || text.size() > 15) return false;
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t start = i;
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      value = value * 10 + static_cast<unsigned>(text[i++] - '0');
    std::size_t len = i - start;
    if (len == 0 || len > 3 || value > 255 || (len > 1 && text[start] == '0')) return false;
    ++parts;
    if (i == text.size()) break;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
  return parts == 4;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::optional<std::string> try_mac(AdbBackend& adb, const std::string& serial, std::string_view command) {
  try {
    return parse_mac_address(adb.adb_shell_auto(serial, std::string(command)));
  } catch (const AdbFailure&) {
    return std::nullopt;
  }
}

}  // namespace

std::string read_device_name(AdbBackend& adb, const std::string& serial, const std::string& fallback) {
  try {
    std::string out = adb.adb_shell_auto(serial, std::string(kDeviceNameRead));
    std::string_view name = tvtext::trim(out);
    if (!name.empty() && name != "null" && !tvtext::contains(name, "Exception")) return std::string(name);
  } catch (const AdbFailure&) {
  }
  return fallback;
}

std::optional<std::string> serial_ip_literal(std::string_view serial) {
  std::size_t colon = serial.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return canonical_ip_text(std::string(serial.substr(0, colon)));
}

std::optional<std::string> parse_address_listing(std::string_view output) {
  for (std::string_view line : split_lines(output)) {
    if (tvtext::contains(line, " lo ")) continue;
    auto fields = utf8_split_ws(line);
    std::size_t i = 0;
    while (i < fields.size() && fields[i] != "inet") ++i;
    if (i + 1 >= fields.size()) continue;
    std::string_view addr = fields[i + 1];
    addr = addr.substr(0, addr.find('/'));
    if (!is_strict_dotted_quad(addr) || addr.starts_with("127.")) continue;
    return std::string(addr);
  }
  return std::nullopt;
}

std::optional<std::string> read_device_ip(AdbBackend& adb, const std::string& serial) {
  if (auto literal = serial_ip_literal(serial)) return literal;
  try {
    return parse_address_listing(adb.adb_shell_auto(serial, std::string(kAddressListing)));
  } catch (const AdbFailure&) {
    return std::nullopt;
  }
}

std::optional<std::string> parse_mac_address(std::string_view output) {
  std::string mac(utf8_trim(output));
  if (mac.size() != 17) return std::nullopt;
  for (char& c : mac)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t i = 0; i < 17; ++i) {
    bool ok = i % 3 == 2 ? mac[i] == ':' : is_hex(mac[i]);
    if (!ok) return std::nullopt;
  }
  if (mac == "02:00:00:00:00:00" || mac == "00:00:00:00:00:00") return std::nullopt;
  return mac;
}

std::optional<std::string> read_device_mac(AdbBackend& adb, const std::string& serial) {
  if (auto mac = try_mac(adb, serial, kWifiMacRead)) return mac;
  return try_mac(adb, serial, kEthernetMacRead);
}

std::optional<DataPartitionSize> parse_data_partition_size(std::string_view output) {
  for (std::string_view raw : split_lines(output)) {
    std::string_view line = trim_end(raw);
    if (line.size() < 5 || !line.ends_with("/data")) continue;
    auto fields = utf8_split_ws(line);
    if (fields.size() < 4) return std::nullopt;
    auto total = parse_u64(fields[1]);
    auto avail = parse_u64(fields[3]);
    if (!total || !avail || *total > UINT64_MAX / 1024 || *avail > UINT64_MAX / 1024) return std::nullopt;
    return DataPartitionSize{*total * 1024, *avail * 1024};
  }
  return std::nullopt;
}

}  // namespace tarsel
