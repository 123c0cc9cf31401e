#include "core/lan_interface.h"

#include <array>
#include <string_view>

#include "core/utf8_text.h"

namespace tarsel {

namespace {

constexpr auto kSkipPrefixes = std::to_array<std::string_view>(
    {"rmnet", "ccmni",   "ccemni", "pdp",       "wwan", "radio", "seth",   "v4-",  "clat", "tun",
     "tap",   "ppp",     "ipsec",  "wg",        "utun", "dummy", "docker", "veth", "br-",  "virbr",
     "vmnet", "vboxnet", "zt",     "tailscale", "awdl", "llw",   "gif",    "stf",  "p2p"});
constexpr auto kSkipFragments = std::to_array<std::string_view>(
    {"vethernet", "virtualbox", "vmware", "hyper-v", "loopback", "bluetooth", "vpn", "pseudo"});
constexpr auto kClass0 = std::to_array<std::string_view>(
    {"wlan", "wl", "eth", "en", "mlan", "wifi", "wi-fi", "wireless", "ethernet", "local area connection"});
constexpr auto kClass1 = std::to_array<std::string_view>({"ap", "swlan", "softap"});

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool is_private(const std::array<std::uint8_t, 4>& a) {
  return a[0] == 10 || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) || (a[0] == 192 && a[1] == 168);
}

}  // namespace

std::string LanInterface::ip_text() const {
  return std::to_string(ipv4[0]) + "." + std::to_string(ipv4[1]) + "." + std::to_string(ipv4[2]) + "." +
         std::to_string(ipv4[3]);
}

std::optional<int> classify_lan_interface(const InterfaceAddress& c) {
  if (c.ipv6 || !is_private(c.ipv4)) return std::nullopt;
  std::string lower = c.name;
  for (auto& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  if (lower == "lo" || starts_with(lower, "lo0")) return std::nullopt;
  for (auto p : kSkipPrefixes)
    if (starts_with(lower, p)) return std::nullopt;
  for (auto f : kSkipFragments)
    if (lower.find(f) != std::string::npos) return std::nullopt;
  for (auto p : kClass0)
    if (starts_with(lower, p)) return 0;
  for (auto p : kClass1)
    if (starts_with(lower, p)) return 1;
  return 2;
}

std::optional<LanInterface> choose_lan_interface(const std::vector<InterfaceAddress>& candidates) {
  for (const auto& c : candidates)
    if (!is_valid_utf8(c.name)) return std::nullopt;
  const InterfaceAddress* best = nullptr;
  int best_class = 3;
  for (const auto& c : candidates) {
    auto cls = classify_lan_interface(c);
    if (cls && *cls < best_class) {
      best = &c;
      best_class = *cls;
    }
  }
  if (!best) return std::nullopt;
  return LanInterface{best->name, best->ipv4};
}

std::optional<LanInterface> select_lan_interface() {
  auto list = list_interface_addresses();
  if (!list) return std::nullopt;
  return choose_lan_interface(*list);
}

}  // namespace tarsel
