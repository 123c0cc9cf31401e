#include "device/connection/find_connect_port.h"

#include <algorithm>

#include "core/lan_interface.h"

namespace tarsel {

namespace {

using Clock = std::chrono::steady_clock;

bool ascii_iequal(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::uint16_t> run_pass(const mdns::Ipv4& ip, const std::optional<std::string>& guid,
                                      std::chrono::milliseconds length, std::chrono::milliseconds event_wait,
                                      bool on_lan_interface) {
  auto browser = mdns::MdnsBrowser::start();
  if (!browser) return std::nullopt;
  if (on_lan_interface) {
    if (auto lan = select_lan_interface()) {
      browser->disable_all_interfaces();
      browser->enable_interface(lan->ipv4);
    }
  }
  auto stream = browser->browse(kAdbConnectServiceType);
  if (!stream) return std::nullopt;
  std::optional<std::uint16_t> found;
  const auto deadline = Clock::now() + length;
  while (!found) {
    auto now = Clock::now();
    if (now >= deadline) break;
    mdns::BrowseEvent ev;
    auto next = stream->next_until(std::min(deadline, now + event_wait), ev);
    if (next != mdns::BrowseStream::Next::event) continue;
    if (ev.kind != mdns::BrowseEventKind::service_resolved) continue;
    if (connect_service_matches(ev.service, ip, guid)) found = ev.service.port;
  }
  browser->shutdown();
  return found;
}

}  // namespace

std::string_view connect_service_instance_name(std::string_view full_name) {
  auto at = full_name.find("._adb-tls-connect.");
  return at == std::string_view::npos ? full_name : full_name.substr(0, at);
}

bool connect_service_matches(const mdns::ServiceInfo& service, const mdns::Ipv4& ip,
                             const std::optional<std::string>& guid) {
  if (service.port == 0) return false;
  if (guid && ascii_iequal(connect_service_instance_name(service.full_name), *guid)) return true;
  return std::find(service.ipv4.begin(), service.ipv4.end(), ip) != service.ipv4.end();
}

std::optional<std::uint16_t> find_connect_port(const mdns::Ipv4& ip, const std::optional<std::string>& guid,
                                               const ConnectPortSearch& search) {
  if (auto port = run_pass(ip, guid, search.first_pass, search.event_wait, false)) return port;
  return run_pass(ip, guid, search.second_pass, search.event_wait, true);
}

}  // namespace tarsel
