// The generated asset tables: the test pages packed by the real generator,
// and the table the program embeds.
#include "shell/asset_table.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/app_config.h"
#include "shell/scheme_server.h"

namespace tarsel {
const AssetTable& test_pages();
}

namespace tarsel {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string sha256_source(const std::string& bytes) {
  unsigned char d[32];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
  unsigned char b64[64];
  int len = EVP_EncodeBlock(b64, d, static_cast<int>(n));
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), len) + "'";
}

TEST(AssetTable, HoldsEveryFileOfTheFolderCompressed) {
  const AssetTable& t = test_pages();
  std::set<std::string> on_disk, scripts;
  for (const auto& e : fs::recursive_directory_iterator(TARSEL_TEST_PAGES)) {
    if (!e.is_regular_file()) continue;
    std::string path = "/" + fs::relative(e.path(), TARSEL_TEST_PAGES).generic_string();
    on_disk.insert(path);
    auto served = t.lookup(path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(*served, read(e.path())) << path;  // the binary font file too
    if (e.path().extension() == ".js") scripts.insert(sha256_source(*served));
  }
  std::set<std::string> in_table;
  for (const auto& e : t.entries()) in_table.insert(std::string(e.path));
  EXPECT_EQ(in_table, on_disk);
  std::set<std::string> hashes(t.script_hashes().begin(), t.script_hashes().end());
  EXPECT_EQ(hashes, scripts);
  for (const auto& h : hashes) EXPECT_EQ(h.size(), 53u);
  // The stream is left as it was: a second lookup gives the same bytes.
  EXPECT_EQ(t.lookup("/index.html"), t.lookup("/index.html"));
}

TEST(AssetTable, LookupIsByExactPathOnly) {
  const AssetTable& t = test_pages();
  for (const char* miss : {"index.html", "/Index.html", "/INDEX.HTML", "//index.html", "/index.html/", "/assets",
                           "/assets/", "/./index.html", "/assets/../index.html", ""})
    EXPECT_FALSE(t.lookup(miss)) << miss;
  EXPECT_TRUE(t.lookup("/index.html"));
}

TEST(AssetTable, DamagedStreamIsNotServed) {
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
  EXPECT_FALSE(brotli_decompress(garbage, sizeof garbage));
  EXPECT_FALSE(brotli_decompress(garbage, 0));
}

TEST(AssetTable, EmbeddedPageRefersOnlyToTableEntries) {
  const AssetTable& t = embedded_assets();
  auto page = t.lookup("/index.html");
  ASSERT_TRUE(page);
  std::set<std::string> refs;
  std::regex attr(R"re((?:src|href)="(/[^"]*)")re");
  for (std::sregex_iterator it(page->begin(), page->end(), attr), end; it != end; ++it) refs.insert((*it)[1]);
  std::size_t js = 0;
  std::regex url(R"re(url\((/assets/[^)"']+)\))re");
  for (const auto& e : t.entries()) {
    std::string path(e.path);
    if (path.ends_with(".js")) ++js;
    if (!path.ends_with(".css")) continue;
    auto css = t.lookup(path);
    ASSERT_TRUE(css);
    for (std::sregex_iterator it(css->begin(), css->end(), url), end; it != end; ++it) refs.insert((*it)[1]);
  }
  EXPECT_FALSE(refs.empty());
  for (const auto& r : refs) EXPECT_TRUE(t.find(r)) << r << " is referred to but not embedded";
  EXPECT_EQ(t.script_hashes().size(), js);
}

TEST(SchemeServer, ServesPagesWithThePolicyAndTypesByExtension) {
  const AssetTable& t = test_pages();
  auto page = serve_asset(t, "tarsel://localhost/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  std::vector<std::string> hashes(t.script_hashes().begin(), t.script_hashes().end());
  EXPECT_EQ(page->csp, page_content_security_policy(hashes));
  EXPECT_EQ(page->csp.find("script-src 'self' 'sha256-"), page->csp.find("script-src"));
  std::size_t count = 0;
  for (auto pos = page->csp.find("'sha256-"); pos != std::string::npos; pos = page->csp.find("'sha256-", pos + 1))
    ++count;
  EXPECT_EQ(count, 2u);  // the two scripts of the test pages

  auto script = serve_asset(t, "tarsel://localhost/assets/page.js?v=1#x");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
  EXPECT_TRUE(script->csp.empty());
  for (const char* miss :
       {"tarsel://localhost/nope.js", "tarsel://elsewhere/index.html", "https://localhost/index.html",
        "tarsel://localhost.evil/index.html", "tarsel://localhost:8080/index.html"})
    EXPECT_FALSE(serve_asset(t, miss)) << miss;

  const std::pair<const char*, const char*> types[] = {
      {"/a.css", "text/css; charset=utf-8"},
      {"/a.mjs", "text/javascript; charset=utf-8"},
      {"/f.woff2", "font/woff2"},
      {"/f.woff", "font/woff"},
      {"/i.png", "image/png"},
      {"/i.svg", "image/svg+xml"},
      {"/m.json", "application/json"},
      {"/x.bin", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : types) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace tarsel
