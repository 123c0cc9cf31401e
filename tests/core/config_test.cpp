#include <gtest/gtest.h>

#include <set>

#include "core/app_config.h"
#include "core/capabilities.h"
#include "core/command_names.h"

namespace tarsel {
namespace {

TEST(SemVer, TextAndVersionCode) {
  struct Case {
    const char* text;
    std::uint64_t code;
  };
  for (const Case& c : {Case{"0.1.8", 1008}, Case{"1.2.3-beta.1", 1002003}, Case{"1.2.3+build.5", 1002003},
                        Case{"1.2.3-rc.1+b.7", 1002003}, Case{"0.1000.0", 1000000}, Case{"1.0.0", 1000000}}) {
    auto v = parse_semver(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->text(), c.text);
    EXPECT_EQ(v->version_code(), c.code) << c.text;
  }
  for (const char* bad : {"", "1.2", "1.2.x", "01.2.3", "1.2.3-", "1..3", "1.2.3+"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(AppConfig, IdentityAndWindow) {
  AppConfig c = build_app_config();
  EXPECT_EQ(c.version.text(), "0.1.8");
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, c.product_name);
  EXPECT_EQ(w.title, "Tarsel Installer");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1100, 760));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(360, 600));
  EXPECT_TRUE(w.resizable);
}

TEST(AppConfig, ContentSecurityPolicy) {
  EXPECT_EQ(base_content_security_policy(),
            "default-src 'self'; connect-src 'self' https:; img-src 'self' data:; "
            "style-src 'self' 'unsafe-inline'; font-src 'self' data:");
  EXPECT_EQ(page_content_security_policy({"'sha256-a'", "'sha256-b'"}),
            base_content_security_policy() + "; script-src 'self' 'sha256-a' 'sha256-b'");
}

TEST(Capabilities, CatalogueHasTwoPermissionsPerCommand) {
  std::set<std::string> ids;
  for (const auto& p : permission_catalogue()) ids.insert(p.identifier);
  EXPECT_EQ(ids.size(), 72u);
  EXPECT_TRUE(ids.count("allow-device-find-connect-port"));
  EXPECT_TRUE(ids.count("deny-self-update-cleanup"));
  EXPECT_EQ(grant_list().size(), 38u);
}

TEST(Capabilities, Check) {
  for (auto name : kCommandNames) EXPECT_TRUE(capability_check(name, "main", true)) << name;
  EXPECT_TRUE(capability_check("event_listen", "main", true));
  EXPECT_TRUE(capability_check("event_unlisten", "main", true));
  struct Refused {
    const char* command;
    const char* window;
    bool own;
  };
  for (const Refused& r : {Refused{"event_emit", "main", true}, Refused{"window_set_title", "main", true},
                           Refused{"Secure_get", "main", true}, Refused{"abcdefg", "main", true},
                           Refused{"device_find_connect_portx", "main", true}, Refused{"platform_info", "other", true},
                           Refused{"platform_info", "main", false}, Refused{"event_listen", "Main", true}}) {
    auto allowed = capability_check(r.command, r.window, r.own);
    ASSERT_FALSE(allowed) << r.command << " " << r.window;
    EXPECT_EQ(allowed.reason(), std::string("Command ") + r.command + " not allowed by ACL");
  }
}

}  // namespace
}  // namespace tarsel
