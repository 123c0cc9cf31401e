#include "device/downloads/apk_cache.h"

#include <gtest/gtest.h>

#include "core/command_error.h"
#include "device/downloads/apk_fetch.h"
#include "device/downloads/download_test_names.h"

namespace tarsel {
namespace {

TEST(VerifiedApkCache, PathRuleAndDigest) {
  TempDir root;
  const fs::path cache = root.path() / "cache" / "apk";
  const std::string content = "launcher release";
  const std::string d = sha256_hex(content);
  write_file(cache / (d + ".apk"), content);
  write_file(cache / (d + ".apk.part"), content.substr(0, 8));  // a download cut short
  write_file(cache / "altered.apk", "launcher releasX");
  write_file(root.path() / "outside.apk", content);
  write_file(root.path() / "cache" / "apk2" / "x.apk", content);
  write_file(root.path() / "cache" / "apk-x" / "x.apk", content);
  fs::create_directories(cache / "sub");
  fs::create_symlink(root.path() / "outside.apk", cache / "link.apk");
  fs::create_symlink(cache / (d + ".apk"), root.path() / "link-in.apk");

  struct Case {
    const char* what;
    fs::path apk;
    fs::path folder;
    std::string sha;
    std::string want;  // "ok" or the failure text
  };
  const Case cases[] = {
      {"the downloaded file", cache / (d + ".apk"), cache, d, "ok"},
      {"written with .. inside", cache / "sub" / ".." / (d + ".apk"), cache, d, "ok"},
      {"a symlink from outside to inside", root.path() / "link-in.apk", cache, d, "ok"},
      {"a symlink out of the cache", cache / "link.apk", cache, d, "apk outside the verified cache"},
      {"a file outside", root.path() / "outside.apk", cache, d, "apk outside the verified cache"},
      {"sibling apk2", root.path() / "cache" / "apk2" / "x.apk", cache, d, "apk outside the verified cache"},
      {"sibling apk-x", root.path() / "cache" / "apk-x" / "x.apk", cache, d, "apk outside the verified cache"},
      {"a download still running", cache / (d + ".apk.part"), cache, d, "checksum mismatch"},
      {"missing apk", cache / "none.apk", cache, d, "apk missing"},
      {"missing apk and cache", root.path() / "nocache" / "x.apk", root.path() / "nocache", d, "apk missing"},
      {"missing cache", root.path() / "outside.apk", root.path() / "nocache", d, "apk cache missing"},
      {"altered after download", cache / "altered.apk", cache, d, "checksum mismatch"},
      {"bad digest inside", cache / (d + ".apk"), cache, "xyz", "invalid sha256"},
      {"bad digest outside: the path is reported", root.path() / "outside.apk", cache, "xyz",
       "apk outside the verified cache"},
      {"a folder, not a file", cache / "sub", cache, d, "io: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CachedApk r = verify_cached_apk(c.apk, c.folder, c.sha);
    EXPECT_EQ(r.ok() ? "ok" : r.reason(), c.want);
    if (r.ok()) {
      EXPECT_EQ(r.value(), fs::canonical(cache) / (d + ".apk"));
    }
  }
  // The path rule alone does not read the file.
  EXPECT_TRUE(cached_apk_path(cache / "altered.apk", cache).ok());
  EXPECT_EQ(cached_apk_path(cache / "link.apk", cache).reason(), "apk outside the verified cache");

  // Asking for a finished download: only "<digest>.apk" inside the folder.
  const std::pair<fs::path, std::string> finished[] = {
      {cache / (d + ".apk"), "ok"},
      {root.path() / "link-in.apk", "ok"},
      {cache / (d + ".apk.part"), "apk outside the verified cache"},
      {cache / "altered.apk", "apk outside the verified cache"},
      {cache / "sub", "apk outside the verified cache"},
      {cache, "apk outside the verified cache"},
      {root.path() / "outside.apk", "apk outside the verified cache"},
  };
  for (const auto& [apk, want] : finished) {
    auto r = cached_apk_path(apk, cache, CacheEntry::final_download);
    EXPECT_EQ(r.ok() ? "ok" : r.reason(), want) << apk;
  }
  // The cache folder's own failure keeps the system's error for the batch's words.
  auto missing = cached_apk_path(root.path() / "outside.apk", root.path() / "nocache");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.reason(), "apk cache missing");
  EXPECT_EQ(missing.error().cache_error, std::errc::no_such_file_or_directory);
}

// apk_fetch as the command runs it, with the test server's CA as trust root.
class ApkFetch : public ::testing::Test {
 protected:
  ApkFetch() : server_(work_.path()) {}

  // The reply, or the error text prefixed "err ".
  Json fetch(Json args) {
    CommandContext ctx("apk_fetch", std::move(args), "main", AppHandle{&app_.state, &app_.events, &app_.folders});
    DownloadOptions opt;
    opt.ca_file = server_.ca_file();
    try {
      return apk_fetch_with(ctx, opt);
    } catch (const CommandError& e) {
      return "err " + e.text();
    }
  }
  Json args(const std::string& name, const std::string& content) {
    return {{"url", server_.url("files/" + name)},
            {"sha256", sha256_hex(content)},
            {"size", content.size()},
            {"version", "2.4.0"}};
  }

  TempDir work_;
  HttpsTestServer server_;
  TestApp app_;
};

TEST_F(ApkFetch, FetchesIntoTheCacheOnceAndSideBySide) {
  server_.put("a.apk", "release A");
  server_.put("b.apk", "release B");
  const fs::path cache = app_.folders.root() / "cache" / "apk";

  Json first = fetch(args("a.apk", "release A"));
  EXPECT_EQ(first, (cache / (sha256_hex("release A") + ".apk")).string());
  EXPECT_EQ(fetch(args("a.apk", "release A")), first);
  EXPECT_EQ(server_.requests(), 1u) << "the second fetch reuses the verified file";

  Json second = fetch(args("b.apk", "release B"));
  EXPECT_EQ(read_file(first.get<std::string>()), "release A");
  EXPECT_EQ(read_file(second.get<std::string>()), "release B");
  // What the installs then accept.
  EXPECT_TRUE(verify_cached_apk(first.get<std::string>(), apk_cache_dir(app_.folders), sha256_hex("release A")).ok());
}

TEST_F(ApkFetch, ArgumentsAndFailures) {
  server_.put("a.apk", "release A");
  Json good = args("a.apk", "release A");
  const std::pair<const char*, Json> bad_size[] = {{"-1", -1}, {"1.5", 1.5}, {"\"10\"", "10"}};
  for (const auto& [what, size] : bad_size) {
    Json a = good;
    a["size"] = size;
    std::string got = fetch(a).get<std::string>();
    EXPECT_TRUE(got.starts_with("err invalid args `size` for command `apk_fetch`: ")) << what << ": " << got;
  }
  Json no_version = good;
  no_version.erase("version");
  EXPECT_TRUE(fetch(no_version).get<std::string>().starts_with("err invalid args `version`"));
  EXPECT_FALSE(fs::exists(app_.folders.root() / "cache")) << "nothing touched before the arguments are read";

  Json wrong = good;
  wrong["size"] = 3;
  EXPECT_EQ(fetch(wrong), "err size mismatch: expected 3, got 9");
  Json http = good;
  http["url"] = "http://127.0.0.1/files/a.apk";
  EXPECT_EQ(fetch(http), "err only https URLs are allowed");

  app_.folders.unresolvable = true;
  EXPECT_EQ(fetch(good), "err unknown path");
  EXPECT_EQ(server_.requests(), 1u);
}

}  // namespace
}  // namespace tarsel
