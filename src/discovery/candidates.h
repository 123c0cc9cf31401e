#pragma once
// What one discovery source (multicast DNS, SSDP, the adb probe) knows about
// one IPv4 address, and the merge of all sources into one record per address.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/adb/adb_backend.h"
#include "provisioning/pipeline/precheck.h"

namespace tarsel {

using Ipv4 = std::array<std::uint8_t, 4>;

// Operating-system guess, written as its name.
enum class SurveyOs : std::uint8_t { android, tizen, webos, other };
std::string_view survey_os_name(SurveyOs os);

struct SurveyCandidate {
  std::string ip;
  std::vector<std::string> services;  // multicast DNS service types, without ".local."
  std::vector<std::string> names;     // SSDP "server", "st", "usn" values
  std::optional<std::string> mac;
  std::optional<std::string> name;
  std::optional<std::string> brand;
  std::optional<std::string> model;
  std::optional<std::string> android_version;
  std::optional<PrecheckReport> precheck;
  bool probed = false;
  std::optional<DeviceState> probe_outcome;

  bool operator==(const SurveyCandidate&) const = default;
};

// Strict dotted decimal: at most 15 characters, four octets 0..255, no
// leading zeros, nothing else.
std::optional<Ipv4> parse_ipv4(std::string_view text);
std::string ipv4_text(const Ipv4& ip);
// 10/8, 172.16/12, 192.168/16.
bool is_private_ipv4(const Ipv4& ip);

// Merges `incoming` into `into` field by field: services as a union, names
// appended whole, optionals first-present-wins, probed or-ed.
void merge_candidate(SurveyCandidate& into, const SurveyCandidate& incoming);

// One candidate per readable address, in ascending address order, then the
// candidates whose ip does not read as an address, unmerged, in order.
std::vector<SurveyCandidate> merge_candidates(const std::vector<SurveyCandidate>& candidates);

}  // namespace tarsel
