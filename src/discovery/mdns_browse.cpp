#include "discovery/mdns_browse.h"

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "core/utf8_text.h"
#include "discovery/hints.h"

namespace tarsel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPassPause = std::chrono::milliseconds(50);

std::optional<std::string> txt_text(const mdns::ServiceInfo& service, std::string_view key) {
  const auto* entry = service.txt_property(key);
  if (!entry) return std::nullopt;
  if (!entry->value || !is_valid_utf8(*entry->value)) return std::string();
  return *entry->value;
}

}  // namespace

const std::vector<std::string_view>& survey_service_types() {
  static const std::vector<std::string_view> types{
      "_googlecast._tcp.local.",      "_androidtvremote2._tcp.local.", "_adb-tls-connect._tcp.local.",
      "_adb-tls-pairing._tcp.local.", "_samsungmsf._tcp.local.",
  };
  return types;
}

std::string service_label(std::string_view service_type) {
  while (service_type.ends_with('.')) service_type.remove_suffix(1);
  if (service_type.ends_with(".local")) service_type.remove_suffix(6);
  return std::string(service_type);
}

std::vector<SurveyCandidate> browse_candidates(std::string_view service_type, const mdns::ServiceInfo& service) {
  auto model = txt_text(service, "md");
  auto name = txt_text(service, "fn");
  if (!name) {
    auto cut = service.full_name.find("._");
    name = service.full_name.substr(0, cut);
  }
  std::optional<std::string> brand;
  if (model) brand = brand_display_name(*model);
  if (!brand && name) brand = brand_display_name(*name);

  std::vector<SurveyCandidate> out;
  for (const auto& ip : service.ipv4) {
    SurveyCandidate c;
    c.ip = ipv4_text(ip);
    c.services.push_back(service_label(service_type));
    c.name = name;
    c.brand = brand;
    c.model = model;
    out.push_back(std::move(c));
  }
  return out;
}

void BrowseCandidateSet::add(std::string_view service_type, const mdns::ServiceInfo& service) {
  for (auto& c : browse_candidates(service_type, service)) {
    auto key = std::make_pair(c.ip, c.services.front());
    auto it = index_.find(key);
    if (it == index_.end()) {
      index_.emplace(std::move(key), slots_.size());
      slots_.push_back({service.full_name, std::move(c)});
    } else if (slots_[it->second].instance == service.full_name) {
      slots_[it->second].candidate = std::move(c);
    }
  }
}

std::vector<SurveyCandidate> BrowseCandidateSet::take() {
  std::vector<SurveyCandidate> out;
  out.reserve(slots_.size());
  for (auto& s : slots_) out.push_back(std::move(s.candidate));
  slots_.clear();
  index_.clear();
  return out;
}

std::vector<SurveyCandidate> browse_multicast_dns(std::chrono::milliseconds budget) {
  BrowseCandidateSet found;
  auto browser = mdns::MdnsBrowser::start();
  if (!browser) return {};

  std::vector<std::pair<std::string_view, std::shared_ptr<mdns::BrowseStream>>> streams;
  for (auto type : survey_service_types()) {
    if (auto stream = browser->browse(type)) streams.emplace_back(type, std::move(stream));
  }

  const auto deadline = Clock::now() + budget;
  while (Clock::now() < deadline) {
    for (auto& [type, stream] : streams) {
      mdns::BrowseEvent ev;
      while (stream->try_next(ev) == mdns::BrowseStream::Next::event) {
        if (ev.kind == mdns::BrowseEventKind::service_resolved) found.add(type, ev.service);
      }
    }
    std::this_thread::sleep_for(kPassPause);
  }
  browser->shutdown();
  return found.take();
}

}  // namespace tarsel
