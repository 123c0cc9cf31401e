#include <gtest/gtest.h>

#include "discovery/survey.h"

namespace tarsel {
namespace {

PrecheckReport report(std::uint32_t accounts = 0, std::uint32_t extra_users = 0,
                      std::optional<std::string> other_owner = std::nullopt,
                      std::optional<std::string> app = std::nullopt, bool owner = false) {
  PrecheckReport r;
  r.accounts = accounts;
  r.extra_users = extra_users;
  r.other_owner = std::move(other_owner);
  r.app_installed_version = std::move(app);
  r.already_owner = owner;
  return r;
}

SurveyCandidate probed(std::optional<PrecheckReport> pre, DeviceState outcome = DeviceState::device) {
  SurveyCandidate c;
  c.ip = "10.0.0.2";
  c.probed = true;
  c.probe_outcome = outcome;
  c.precheck = std::move(pre);
  return c;
}

SurveyCandidate seen(std::vector<std::string> services, std::vector<std::string> names = {},
                     std::optional<std::string> brand = std::nullopt) {
  SurveyCandidate c;
  c.ip = "10.0.0.3";
  c.services = std::move(services);
  c.names = std::move(names);
  c.brand = std::move(brand);
  return c;
}

TEST(ClassifyCandidate, StatusAndNoteFirstMatchWins) {
  struct Case {
    const char* what;
    SurveyCandidate c;
    std::string status;
    std::optional<std::string> note;
  };
  const std::vector<Case> cases{
      {"installed beats an owner", probed(report(1, 1, "com.x/.Admin", "1.2.0")), "installed", std::nullopt},
      {"other owner", probed(report(1, 0, "com.x/.Admin")), "has_google_account", "other_device_owner"},
      {"accounts", probed(report(2, 1)), "has_google_account", "google_account"},
      {"extra users", probed(report(0, 1)), "ready", "extra_users"},
      {"clean", probed(report()), "ready", std::nullopt},
      {"no precheck, device", probed(std::nullopt), "ready", "precheck_unavailable"},
      {"unauthorized", probed(std::nullopt, DeviceState::unauthorized), "needs_debug_auth", std::nullopt},
      {"offline", probed(std::nullopt, DeviceState::offline), "needs_debug_auth", "adb_offline"},
      {"no backend", probed(std::nullopt, DeviceState::unknown), "needs_debug_auth", "adb_offline"},
      {"pairing", seen({"_googlecast._tcp", "_adb-tls-pairing._tcp"}), "needs_pairing_code", std::nullopt},
      {"connect", seen({"_adb-tls-connect._tcp"}), "needs_pairing_code", std::nullopt},
      {"cast only", seen({"_googlecast._tcp"}), "dev_mode_off", std::nullopt},
      {"samsung by SSDP", seen({}, {}, "Samsung"), "unsupported", "samsung_tizen"},
      {"webos", seen({}, {"WebOS TV"}), "unsupported", "lg_webos"},
      {"unknown", seen({}, {"Linux UPnP/1.0"}), "unsupported", "unknown_os"},
  };
  for (const auto& c : cases) {
    auto row = classify_candidate(c.c, {});
    EXPECT_EQ(row.status, c.status) << c.what;
    EXPECT_EQ(row.notes, c.note) << c.what;
  }
}

TEST(ClassifyCandidate, MacFromTheCandidateElseExactArpMatch) {
  ArpTable arp{{"10.0.0.2", "aa:bb:cc:dd:ee:ff"}, {"10.0.0.20", "11:22:33:44:55:66"}};
  auto c = probed(std::nullopt);
  EXPECT_EQ(classify_candidate(c, arp).mac, "aa:bb:cc:dd:ee:ff");
  c.mac = "01:02:03:04:05:06";
  EXPECT_EQ(classify_candidate(c, arp).mac, "01:02:03:04:05:06");
  c.mac.reset();
  c.ip = "10.0.0.200";
  EXPECT_EQ(classify_candidate(c, arp).mac, std::nullopt);
}

TEST(SerializeSurveyRow, KeysInOrderAbsentOnesLeftOut) {
  SurveyCandidate c = probed(report(0, 0, std::nullopt, std::nullopt, false));
  c.name = "Lobby";
  c.brand = "Sony";
  c.model = "Bravia";
  c.android_version = "11";
  auto j = serialize_survey_row(classify_candidate(c, {{"10.0.0.2", "aa:bb:cc:dd:ee:ff"}}));
  EXPECT_EQ(j.dump(), R"({"ip":"10.0.0.2","mac":"aa:bb:cc:dd:ee:ff","name":"Lobby","brand":"Sony","model":"Bravia",)"
                      R"("android_version":"11","os":"android","status":"ready","device_owner":false})");

  auto full = probed(report(0, 0, std::nullopt, "2.0.1", true));
  EXPECT_EQ(serialize_survey_row(classify_candidate(full, {})).dump(),
            R"({"ip":"10.0.0.2","os":"android","status":"installed","our_app_version":"2.0.1","device_owner":true})");

  EXPECT_EQ(serialize_survey_row(classify_candidate(seen({}), {})).dump(),
            R"({"ip":"10.0.0.3","os":"other","status":"unsupported","notes":"unknown_os"})");
}

TEST(SurveyMerge, OneRowPerTvWithEachSourcesContribution) {
  // multicast DNS, then SSDP, then the probe, as the survey collects them.
  SurveyCandidate mdns = seen({"_googlecast._tcp"});
  mdns.ip = "10.0.0.9";
  mdns.name = "Lobby TV";
  SurveyCandidate ssdp = seen({}, {"Linux UPnP/1.0 Sony-BDP/2.0"}, "Sony");
  ssdp.ip = "10.0.0.9";
  SurveyCandidate probe = probed(report());
  probe.ip = "10.0.0.9";
  probe.brand = "Google";
  probe.android_version = "12";
  SurveyCandidate other = seen({}, {}, "Samsung");
  other.ip = "10.0.0.10";
  auto merged = merge_candidates({other, mdns, ssdp, probe});
  ASSERT_EQ(merged.size(), 2u);
  auto row = classify_candidate(merged[0], {});
  EXPECT_EQ(row.ip, "10.0.0.9");
  EXPECT_EQ(row.name, "Lobby TV");
  EXPECT_EQ(row.brand, "Sony");
  EXPECT_EQ(row.android_version, "12");
  EXPECT_EQ(row.status, "ready");
  EXPECT_EQ(classify_candidate(merged[1], {}).notes, "samsung_tizen");
}

}  // namespace
}  // namespace tarsel
