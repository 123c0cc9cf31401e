#pragma once
// The network survey: discovery (multicast DNS and SSDP) beside the port
// scan, an adb probe of every address that accepted on 5555, MAC addresses
// from the ARP table, then one classified row per address.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "device/adb/adb_backend.h"
#include "discovery/arp_table.h"
#include "discovery/candidates.h"
#include "platform/result.h"

namespace tarsel {

inline constexpr std::size_t kMaxSurveyHosts = 1024;

// The ranges as typed ("10.0.0.0/24", "10.0.0.5 - 10.0.0.9", "10.0.0.7"),
// as a list of distinct hosts in first-seen order, or an error text.
Result<std::vector<Ipv4>> parse_host_ranges(const std::vector<std::string>& ranges);

struct SurveyRow {
  std::string ip;
  std::optional<std::string> mac;
  std::optional<std::string> name;
  std::optional<std::string> brand;
  std::optional<std::string> model;
  std::optional<std::string> android_version;
  SurveyOs os = SurveyOs::other;
  std::string status;
  std::optional<std::string> our_app_version;
  std::optional<bool> device_owner;
  std::optional<std::string> notes;

  bool operator==(const SurveyRow&) const = default;
};

SurveyRow classify_candidate(const SurveyCandidate& c, const ArpTable& arp);
// Keys in field order; absent fields left out.
Json serialize_survey_row(const SurveyRow& row);

struct SurveyTiming {
  std::chrono::milliseconds discovery{4000};
  std::chrono::milliseconds connect_timeout{400};
  std::size_t connects_at_a_time = 32;
};

// One run over `hosts` (already chosen); never fails.
std::vector<SurveyRow> run_survey(const std::vector<Ipv4>& hosts, const std::shared_ptr<AdbBackend>& adb,
                                  const SurveyTiming& timing = {});

}  // namespace tarsel
