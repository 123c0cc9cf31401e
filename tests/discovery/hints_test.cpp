#include "discovery/hints.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

TEST(BrandDisplayName, RecognisesMakersByTableOrder) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"SAMSUNG QE55Q60", "Samsung"},
      {"Mi TV Stick", "Xiaomi"},
      {"Xiaomi Mi TV", "Xiaomi"},
      {"Philips 55PUS", "Philips"},
      {"Chromecast", std::nullopt},
      {"", std::nullopt},
      {"Sony Bravia by TCL", "Sony"},
      {"TCL with an LG panel", "LG"},
      {"LG and Samsung", "Samsung"},
      {"Sam-sung", std::nullopt},
      {"SAMSUNG-TV", "Samsung"},
      {"Bulgaria TV", "LG"},
      {"Polytron \xC3\xA9 Coocaa", "Polytron"},
      {"co\xC3\xA9ocaa", std::nullopt},  // a non-ASCII character splits the key
      {"HISENSE 4K", "Hisense"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(brand_display_name(text), want) << text;
}

SurveyCandidate cand(std::vector<std::string> services, std::vector<std::string> names,
                     std::optional<std::string> brand = std::nullopt, std::optional<std::string> android = std::nullopt,
                     std::optional<DeviceState> outcome = std::nullopt) {
  SurveyCandidate c;
  c.ip = "10.0.0.1";
  c.services = std::move(services);
  c.names = std::move(names);
  c.brand = std::move(brand);
  c.android_version = std::move(android);
  c.probe_outcome = outcome;
  c.probed = outcome.has_value();
  return c;
}

TEST(OsHint, DecidesFromTheMergedEvidence) {
  struct Case {
    const char* what;
    SurveyCandidate c;
    SurveyOs want;
  };
  const std::vector<Case> cases{
      {"probed with a Samsung brand", cand({}, {}, "Samsung", {}, DeviceState::offline), SurveyOs::android},
      {"pairing service", cand({"_adb-tls-pairing._tcp"}, {}), SurveyOs::android},
      {"cast service", cand({"_googlecast._tcp"}, {}), SurveyOs::android},
      {"remote service", cand({"_androidtvremote2._tcp"}, {}), SurveyOs::android},
      {"samsung service", cand({"_samsungmsf._tcp"}, {}), SurveyOs::tizen},
      {"samsung service and android version", cand({"_samsungmsf._tcp"}, {}, {}, "11"), SurveyOs::android},
      {"webOS in SSDP names", cand({}, {"Linux/3.10 UPnP/1.0 WEBOS/4.0"}), SurveyOs::webos},
      {"lge in names", cand({}, {"urn:lge-com:service:webos-second-screen:1"}), SurveyOs::webos},
      {"LG brand only", cand({}, {"upnp/1.0"}, "LG"), SurveyOs::webos},
      {"samsung and webos names", cand({}, {"Samsung webos"}), SurveyOs::tizen},
      {"tizen in names", cand({}, {"Tizen/5.0"}), SurveyOs::tizen},
      {"nothing known", cand({}, {}), SurveyOs::other},
      {"service case matters", cand({"_GoogleCast._tcp"}, {}), SurveyOs::other},
  };
  for (const auto& c : cases) EXPECT_EQ(os_hint(c.c), c.want) << c.what;
}

}  // namespace
}  // namespace tarsel
