// The program's own front end in a real web view: the light theme holds
// whatever the desktop prefers, the call module comes with the page, and
// the font faces are fetched by subset.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "core/command_context.h"
#include "shell/web_harness.h"

namespace tarsel::testing {
namespace {

// The session commands answer "nothing stored" without a Secret Service.
Json nothing(CommandContext&) { return nullptr; }
Json not_persistent(CommandContext&) {
  return Json{{"persistent", false}, {"backend", "secret-service"}, {"reason", "memory_only"}};
}
const std::array<CommandEntry, 4> kSessionStubs = {{
    {"secure_get", CommandMode::Sync, nothing},
    {"secure_set", CommandMode::Sync, nothing},
    {"secure_clear", CommandMode::Sync, nothing},
    {"secure_status", CommandMode::Sync, not_persistent},
}};

bool front_end_embedded() {
  const auto entries = embedded_assets().entries();
  return std::any_of(entries.begin(), entries.end(),
                     [](const AssetEntry& e) { return e.path.find("/plus-jakarta-sans-") != std::string_view::npos; });
}

// Without the front end's build output only the placeholder page is
// embedded: these tests need the real one, and CI always builds it.
#define REQUIRE_FRONT_END()                                                                  \
  do {                                                                                       \
    if (!front_end_embedded()) {                                                             \
      if (std::getenv("CI")) FAIL() << "the front end's build output was not embedded";      \
      GTEST_SKIP() << "no front-end build output embedded (run npm run build in frontend/)"; \
    }                                                                                        \
  } while (0)

class PreferDarkTheme {
 public:
  PreferDarkTheme() { set(TRUE); }
  ~PreferDarkTheme() { set(FALSE); }

 private:
  static void set(gboolean dark) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
  }
};

TEST(EmbeddedPage, LightThemeHoldsWhenTheDesktopPrefersDark) {
  REQUIRE_FRONT_END();
  PreferDarkTheme dark;
  WebHarness h(kSessionStubs, &embedded_assets());
  // The preference does reach the page...
  ASSERT_EQ(h.run("return matchMedia('(prefers-color-scheme: dark)').matches"), true);
  // ...and the page stays light.
  EXPECT_EQ(h.run("return getComputedStyle(document.body).backgroundColor"), "rgb(255, 255, 255)");
  EXPECT_EQ(h.run("return getComputedStyle(document.body).color"), "rgb(0, 0, 0)");
}

TEST(EmbeddedPage, TheCallModuleIsFetchedWithTheMainScript) {
  REQUIRE_FRONT_END();
  WebHarness h(kSessionStubs, &embedded_assets());
  const auto& requests = WebHarness::requests();
  auto core = [&] {
    return std::find_if(requests.begin(), requests.end(),
                        [](const std::string& p) { return p.starts_with("/assets/core-"); });
  };
  ASSERT_TRUE(h.wait_until([&] { return core() != requests.end(); })) << "the call module was never fetched";
  // Together with the page, its main script and its style sheet, not after
  // the main script ran and the first render asked for the font faces.
  EXPECT_LT(core() - requests.begin(), 4) << ::testing::PrintToString(requests);
}

bool requested(const std::string& subset) {
  const std::string prefix = "/assets/plus-jakarta-sans-" + subset + "-400-normal-";
  return std::any_of(WebHarness::requests().begin(), WebHarness::requests().end(),
                     [&](const std::string& p) { return p.starts_with(prefix) && p.ends_with(".woff2"); });
}

// Shows a paragraph of text in the page's font; once it has been painted,
// waits until every face it asked for has loaded.
void render(WebHarness& h, const std::string& text) {
  Json done =
      h.run("const p = document.createElement('p'); p.style.fontWeight = '400'; p.textContent = " + Json(text).dump() +
            "; document.body.append(p);"
            " for (let i = 0; i < 2; ++i) await new Promise(r => requestAnimationFrame(r));"
            " while (document.fonts.status !== 'loaded') await document.fonts.ready;"
            " return document.fonts.status");
  ASSERT_EQ(done, "loaded");
}

TEST(EmbeddedPage, FontFacesAreFetchedBySubset) {
  REQUIRE_FRONT_END();
  WebHarness h(kSessionStubs, &embedded_assets());
  ASSERT_EQ(h.run("return getComputedStyle(document.body).fontFamily.split(',')[0]"), "\"Plus Jakarta Sans\"");

  render(h, "Provisioning hotel TVs");
  EXPECT_TRUE(h.wait_until([] { return requested("latin"); })) << "no latin face requested";
  EXPECT_FALSE(requested("vietnamese")) << "Latin text fetched the vietnamese face";

  render(h, "Tiếng Việt");
  EXPECT_TRUE(h.wait_until([] { return requested("vietnamese"); })) << "no vietnamese face requested";
}

}  // namespace
}  // namespace tarsel::testing
