// Test driver for the multicast DNS browser, run inside a network namespace:
//   mdns_probe [--only IPV4] [--ms N] TYPE...
// Browses the types for N ms (default 3000) and prints one JSON line per
// resolved or removed service, then {"interfaces": [...]} with the
// addresses used.
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "device/multicast/mdns_browser.h"

using namespace tarsel;
using namespace tarsel::mdns;

static std::string v4_text(const Ipv4& a) {
  char buf[INET_ADDRSTRLEN];
  ::inet_ntop(AF_INET, a.data(), buf, sizeof buf);
  return buf;
}
static std::string v6_text(const Ipv6& a) {
  char buf[INET6_ADDRSTRLEN];
  ::inet_ntop(AF_INET6, a.data(), buf, sizeof buf);
  return buf;
}

int main(int argc, char** argv) {
  std::vector<std::string> types;
  std::optional<Ipv4> only;
  int ms = 3000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--only" && i + 1 < argc) {
      Ipv4 v{};
      if (::inet_pton(AF_INET, argv[++i], v.data()) != 1) return 2;
      only = v;
    } else if (a == "--ms" && i + 1 < argc) {
      ms = std::stoi(argv[++i]);
    } else {
      types.push_back(a);
    }
  }
  std::string error;
  auto browser = MdnsBrowser::start(&error);
  if (!browser) {
    std::fprintf(stderr, "start: %s\n", error.c_str());
    return 1;
  }
  if (only) {
    browser->disable_all_interfaces();
    if (!browser->enable_interface(*only)) std::fprintf(stderr, "enable_interface failed\n");
  }
  std::vector<std::shared_ptr<BrowseStream>> streams;
  for (const auto& t : types) {
    auto s = browser->browse(t, &error);
    if (!s) {
      std::fprintf(stderr, "browse %s: %s\n", t.c_str(), error.c_str());
      return 1;
    }
    streams.push_back(s);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto print_events = [&] {
    for (auto& s : streams) {
      BrowseEvent ev;
      while (s->try_next(ev) == BrowseStream::Next::event) {
        if (ev.kind == BrowseEventKind::service_removed) {
          std::printf("%s\n", Json{{"event", "removed"}, {"name", ev.full_name}}.dump().c_str());
          continue;
        }
        if (ev.kind != BrowseEventKind::service_resolved) continue;
        Json j = Json::object();
        j["event"] = "resolved";
        j["type"] = ev.service.service_type;
        j["name"] = ev.service.full_name;
        j["host"] = ev.service.host;
        j["port"] = ev.service.port;
        j["ipv4"] = Json::array();
        for (const auto& a : ev.service.ipv4) j["ipv4"].push_back(v4_text(a));
        j["ipv6"] = Json::array();
        for (const auto& a : ev.service.ipv6) j["ipv6"].push_back(v6_text(a));
        j["txt"] = Json::object();
        for (const auto& e : ev.service.txt) {
          if (!j["txt"].contains(e.key)) j["txt"][e.key] = e.value ? Json(*e.value) : Json(nullptr);
        }
        std::printf("%s\n", j.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
      }
    }
  };
  while (std::chrono::steady_clock::now() < deadline) {
    print_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  print_events();
  Json ifs = Json::array();
  for (const auto& a : browser->interfaces()) ifs.push_back(v4_text(a));
  browser->shutdown();
  // After shutdown every stream ends with search_stopped and is closed.
  for (auto& s : streams) {
    BrowseEvent ev;
    BrowseStream::Next n;
    bool stopped = false;
    while ((n = s->try_next(ev)) == BrowseStream::Next::event) stopped = ev.kind == BrowseEventKind::search_stopped;
    if (!stopped || n != BrowseStream::Next::closed) return 3;
  }
  std::printf("%s\n", Json{{"interfaces", ifs}}.dump().c_str());
  return 0;
}
