#include "discovery/survey.h"

#include <algorithm>
#include <unordered_set>

#include "core/blocking_pool.h"
#include "core/decimal.h"
#include "core/utf8_text.h"
#include "discovery/hints.h"
#include "discovery/mdns_browse.h"
#include "discovery/port_scan.h"
#include "discovery/ssdp_search.h"
#include "discovery/tv_probe.h"

namespace tarsel {

namespace {

std::uint32_t to_u32(const Ipv4& ip) {
  return (std::uint32_t{ip[0]} << 24) | (std::uint32_t{ip[1]} << 16) | (std::uint32_t{ip[2]} << 8) | ip[3];
}

Ipv4 from_u32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

struct Span {
  std::uint32_t first;
  std::uint32_t last;
};

// The element's hosts as an inclusive span, or an error text.
Result<Span> element_span(std::string_view element) {
  const std::string invalid = "invalid range: " + std::string(element);
  if (auto slash = element.find('/'); slash != std::string_view::npos) {
    auto addr = parse_ipv4(utf8_trim(element.substr(0, slash)));
    auto prefix = parse_u32(utf8_trim(element.substr(slash + 1)));
    if (!addr || !prefix) return failure(invalid);
    if (*prefix < 22 || *prefix > 32) return failure("prefix too large: " + std::string(element));
    std::uint32_t mask = *prefix == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> *prefix);
    std::uint32_t base = to_u32(*addr) & mask;
    std::uint32_t top = base | ~mask;
    if (*prefix <= 30) return Span{base + 1, top - 1};
    return Span{base, top};
  }
  if (auto dash = element.find('-'); dash != std::string_view::npos) {
    auto first = parse_ipv4(utf8_trim(element.substr(0, dash)));
    auto last = parse_ipv4(utf8_trim(element.substr(dash + 1)));
    if (!first || !last || to_u32(*last) < to_u32(*first)) return failure(invalid);
    return Span{to_u32(*first), to_u32(*last)};
  }
  auto single = parse_ipv4(element);
  if (!single) return failure(invalid);
  return Span{to_u32(*single), to_u32(*single)};
}

}  // namespace

Result<std::vector<Ipv4>> parse_host_ranges(const std::vector<std::string>& ranges) {
  std::vector<Ipv4> hosts;
  std::unordered_set<std::uint32_t> seen;
  for (const auto& raw : ranges) {
    if (!is_valid_utf8(raw)) return failure("invalid range: " + raw);
    auto element = utf8_trim(raw);
    if (element.empty()) continue;
    auto span = element_span(element);
    if (!span) return failure(span.reason());
    auto [first, last] = span.value();
    for (std::uint64_t v = first; v <= last; ++v) {
      Ipv4 host = from_u32(static_cast<std::uint32_t>(v));
      if (!is_private_ipv4(host)) return failure("not a private address: " + ipv4_text(host));
      if (!seen.insert(static_cast<std::uint32_t>(v)).second) continue;
      hosts.push_back(host);
      if (hosts.size() > kMaxSurveyHosts) return failure("too many hosts (max 1024)");
    }
  }
  return hosts;
}

SurveyRow classify_candidate(const SurveyCandidate& c, const ArpTable& arp) {
  SurveyRow row;
  row.ip = c.ip;
  row.mac = c.mac;
  if (!row.mac) {
    if (auto it = arp.find(c.ip); it != arp.end()) row.mac = it->second;
  }
  row.name = c.name;
  row.brand = c.brand;
  row.model = c.model;
  row.android_version = c.android_version;
  row.os = os_hint(c);
  if (c.precheck) {
    row.our_app_version = c.precheck->app_installed_version;
    row.device_owner = c.precheck->already_owner;
  }

  auto set = [&](const char* status, std::optional<std::string> note = std::nullopt) {
    row.status = status;
    row.notes = std::move(note);
  };
  auto has_service = [&](std::string_view prefix) {
    return std::any_of(c.services.begin(), c.services.end(),
                       [&](const std::string& s) { return std::string_view(s).starts_with(prefix); });
  };

  if (c.precheck) {
    const auto& p = *c.precheck;
    if (p.app_installed_version)
      set("installed");
    else if (p.other_owner)
      set("has_google_account", "other_device_owner");
    else if (p.accounts != 0)
      set("has_google_account", "google_account");
    else if (p.extra_users != 0)
      set("ready", "extra_users");
    else
      set("ready");
  } else if (c.probe_outcome) {
    switch (*c.probe_outcome) {
      case DeviceState::device: set("ready", "precheck_unavailable"); break;
      case DeviceState::unauthorized: set("needs_debug_auth"); break;
      default: set("needs_debug_auth", "adb_offline"); break;
    }
  } else if (has_service("_adb-tls-pairing._tcp") || has_service("_adb-tls-connect._tcp")) {
    set("needs_pairing_code");
  } else {
    switch (row.os) {
      case SurveyOs::android: set("dev_mode_off"); break;
      case SurveyOs::tizen: set("unsupported", "samsung_tizen"); break;
      case SurveyOs::webos: set("unsupported", "lg_webos"); break;
      case SurveyOs::other: set("unsupported", "unknown_os"); break;
    }
  }
  return row;
}

Json serialize_survey_row(const SurveyRow& row) {
  Json j = Json::object();
  auto put = [&](const char* key, const std::optional<std::string>& v) {
    if (v) j[key] = *v;
  };
  j["ip"] = row.ip;
  put("mac", row.mac);
  put("name", row.name);
  put("brand", row.brand);
  put("model", row.model);
  put("android_version", row.android_version);
  j["os"] = std::string(survey_os_name(row.os));
  j["status"] = row.status;
  put("our_app_version", row.our_app_version);
  if (row.device_owner) j["device_owner"] = *row.device_owner;
  put("notes", row.notes);
  return j;
}

std::vector<SurveyRow> run_survey(const std::vector<Ipv4>& hosts, const std::shared_ptr<AdbBackend>& adb,
                                  const SurveyTiming& timing) {
  // Discovery: the browse on the blocking pool while SSDP listens here; the
  // port scan on a pool job of its own beside both.
  auto browse = blocking_pool_spawn([budget = timing.discovery] { return browse_multicast_dns(budget); });
  auto scan =
      blocking_pool_spawn([hosts, t = timing] { return scan_hosts(hosts, t.connect_timeout, t.connects_at_a_time); });
  auto ssdp = ssdp_search(timing.discovery);

  std::vector<SurveyCandidate> candidates;
  try {
    candidates = browse.get();
  } catch (const JoinError&) {
  }
  candidates.insert(candidates.end(), ssdp.begin(), ssdp.end());

  std::vector<std::string> open;
  try {
    open = scan.get();
  } catch (const JoinError&) {
  }
  auto probed = probe_tvs(open, adb);
  candidates.insert(candidates.end(), probed.begin(), probed.end());

  ArpTable arp;
  try {
    arp = run_blocking([] { return read_arp_table(); });
  } catch (const JoinError&) {
  }

  std::vector<SurveyRow> rows;
  for (const auto& c : merge_candidates(candidates)) rows.push_back(classify_candidate(c, arp));
  return rows;
}

}  // namespace tarsel
