#include "device/platform_tools/platform_tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <regex>
#include <thread>

#include "core/command_error.h"
#include "device/adb/adb_exe.h"
#include "device/downloads/download_test_names.h"
#include "device/downloads/fetch_process.h"
#include "device/platform_tools/extract.h"

namespace tarsel {
namespace {

using testing::corrupt_first_crc;
using testing::write_zip;
using testing::ZipEntry;

const std::string kAdb = "#!/bin/sh\nexec /usr/bin/adb \"$@\"\n";

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class EnsureAdb : public ::testing::Test {
 protected:
  EnsureAdb() : server_(work_.path()) {}

  // Serves a ZIP of `entries` and gives the source pinned to it.
  PlatformToolsSource serve_zip(const std::vector<ZipEntry>& entries, bool corrupt_crc = false) {
    const fs::path zip = work_.path() / "tools.zip";
    write_zip(zip, entries);
    if (corrupt_crc) corrupt_first_crc(zip);
    const std::string bytes = read_file(zip);
    server_.put("platform-tools.zip", bytes);
    return {server_.url("files/platform-tools.zip?token=SeCrEtT0ken"),
            sha256_hex(bytes),
            bytes.size(),
            {"platform-tools/adb"}};
  }
  // "ok" or the failure text.
  std::string ensure(const std::optional<PlatformToolsSource>& source) { return ensure_in(app_, source); }
  std::string ensure_in(TestApp& app, const std::optional<PlatformToolsSource>& source) {
    DownloadOptions opt;
    opt.ca_file = server_.ca_file();
    try {
      ensure_platform_tools(app.state, app.folders, source, opt);
      return "ok";
    } catch (const CommandError& e) {
      return e.text();
    }
  }
  fs::path tools() const { return tools_of(app_); }
  static fs::path tools_of(const TestApp& app) { return app.folders.root() / "local" / "platform-tools"; }

  TempDir work_;
  HttpsTestServer server_;
  TestApp app_;
};

TEST_F(EnsureAdb, BackendPresentTouchesNothing) {
  app_.state.store_adb(make_adb_exe("/nonexistent/adb"));
  EXPECT_EQ(ensure(serve_zip({{"platform-tools/adb", kAdb}})), "ok");
  EXPECT_EQ(server_.requests(), 0u);
  EXPECT_FALSE(fs::exists(app_.folders.root() / "local"));
}

TEST_F(EnsureAdb, ExistingAdbOfAnyContentIsUsedWithoutRequest) {
  write_file(tools() / "adb", "");
  // Even with nothing pinned for the platform.
  EXPECT_EQ(ensure(std::nullopt), "ok");
  EXPECT_TRUE(app_.state.adb_ready());
  EXPECT_EQ(server_.requests(), 0u);
  EXPECT_EQ(read_file(tools() / "adb"), "") << "never replaced";
}

TEST_F(EnsureAdb, FreshFolderDownloadsVerifiesAndUnpacks) {
  for (bool deflate : {true, false}) {
    SCOPED_TRACE(deflate ? "deflated" : "stored");
    TestApp app;  // a fresh local data folder and state
    const std::size_t before = server_.requests();
    PlatformToolsSource src = serve_zip({{"platform-tools/fastboot", "other tool"},
                                         {"platform-tools/adb", kAdb, deflate},
                                         {"platform-tools/lib64/libc++.so", "lib"}});
    // What an instance that died while unpacking left behind.
    write_file(tools_of(app) / "adb.part", "half");
    write_file(tools_of(app) / "adb.part.Qw12Er", "half");
    EXPECT_EQ(ensure_in(app, src), "ok");
    EXPECT_TRUE(app.state.adb_ready());
    EXPECT_EQ(read_file(tools_of(app) / "adb"), kAdb);
    EXPECT_EQ(mode_of(tools_of(app) / "adb"), 0755u);
    EXPECT_EQ(listing(tools_of(app)), std::vector<std::string>{"adb"}) << "only adb, the archive removed";
    EXPECT_EQ(ensure_in(app, src), "ok");
    EXPECT_EQ(server_.requests() - before, 1u) << "the second call answers at once";
  }
}

TEST_F(EnsureAdb, UnpackFailures) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    bool corrupt_crc;
    std::string want;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"no adb entry", {{"platform-tools/fastboot", "x"}, {"other/adb", kAdb}}, false, "No such file", {}},
      {"adb by another case", {{"platform-tools/ADB", kAdb}}, false, "No such file", {}},
      {"CRC patched in both headers", {{"platform-tools/adb", kAdb}}, true, "Invalid checksum", {}},
      {"adb inflating beyond 64 MiB",
       {{"platform-tools/adb", std::string((64 << 20) + 1, '\0')}},
       false,
       "platform-tools/adb inflates beyond 64 MiB",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tools());
    EXPECT_EQ(ensure(serve_zip(c.entries, c.corrupt_crc)), c.want);
    EXPECT_EQ(listing(tools()), c.left) << "the archive is gone, no adb, no partial copy";
    EXPECT_FALSE(app_.state.adb_ready());
  }
}

TEST_F(EnsureAdb, DownloadFailuresUnpackNothing) {
  PlatformToolsSource src = serve_zip({{"platform-tools/adb", kAdb}});
  PlatformToolsSource wrong = src;
  wrong.sha256 = sha256_hex("another archive");
  EXPECT_EQ(ensure(wrong), "checksum mismatch");
  EXPECT_EQ(listing(tools()), std::vector<std::string>{});

  PlatformToolsSource missing = src;
  missing.url = server_.url("status/404?token=SeCrEtT0ken");
  EXPECT_EQ(ensure(missing), "download failed: HTTP status 404");

  EXPECT_EQ(ensure(std::nullopt), kNoPinnedPlatformTools) << "never downloads without a pinned digest";
  EXPECT_FALSE(app_.state.adb_ready());

  app_.folders.unresolvable = true;
  EXPECT_EQ(ensure(src), "unknown path");
}

// An archive longer than its pinned size: the download stops right past it.
TEST_F(EnsureAdb, ArchivePastItsPinnedSizeIsCutOff) {
  PlatformToolsSource src = serve_zip({{"platform-tools/adb", kAdb}});
  src.url = server_.url("endless/platform-tools.zip");
  const std::string got = ensure(src);
  const std::string want = "size mismatch: expected " + std::to_string(src.size) + ", got ";
  EXPECT_TRUE(got.starts_with(want)) << got;
  EXPECT_LT(std::stoull(got.substr(want.size())), src.size + (1u << 20)) << "read far past the pinned size";
  EXPECT_EQ(listing(tools()), std::vector<std::string>{});
  EXPECT_FALSE(app_.state.adb_ready());
}

// Two program instances setting up the platform tools at once, the first
// over a slow link: both end with the verified adb.
TEST_F(EnsureAdb, TwoProcessesAtOnceBothGetTheVerifiedAdb) {
  // Another tool, stored, makes the archive long enough to be slow.
  PlatformToolsSource src =
      serve_zip({{"platform-tools/fastboot", std::string(2 << 20, 'f'), false}, {"platform-tools/adb", kAdb}});
  const fs::path local = app_.folders.root() / "local";
  const std::string ca = server_.ca_file().string();
  const std::string size = std::to_string(src.size);
  testing::FetchProcess slow({"ensure-adb", server_.url("slow/platform-tools.zip"), src.sha256, size, local, ca});
  bool started = false;
  for (int i = 0; i < 400 && !started; ++i) {
    for (const auto& name : listing(tools())) started = started || name.find(".apk.part.") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(started) << "the slow download never started";
  testing::FetchProcess fast({"ensure-adb", server_.url("files/platform-tools.zip"), src.sha256, size, local, ca});
  EXPECT_EQ(slow.result(), "ok");
  EXPECT_EQ(fast.result(), "ok");
  EXPECT_EQ(read_file(tools() / "adb"), kAdb);
  EXPECT_EQ(mode_of(tools() / "adb"), 0755u);
  EXPECT_EQ(server_.requests(), 1u);
  EXPECT_EQ(listing(tools()), std::vector<std::string>{"adb"});
}

TEST_F(EnsureAdb, PoisonedStateIsReportedNotSuccess) {
  app_.state.poison_for_test();
  EXPECT_EQ(ensure(serve_zip({{"platform-tools/adb", kAdb}})), "state poisoned");
}

TEST_F(EnsureAdb, ConcurrentCallsMakeOneRequest) {
  PlatformToolsSource src = serve_zip({{"platform-tools/adb", kAdb}});
  std::vector<std::future<std::string>> calls;
  for (int i = 0; i < 4; ++i) calls.push_back(std::async(std::launch::async, [&] { return ensure(src); }));
  for (auto& c : calls) EXPECT_EQ(c.get(), "ok");
  EXPECT_EQ(server_.requests(), 1u);
  EXPECT_EQ(read_file(tools() / "adb"), kAdb);
  EXPECT_EQ(listing(tools()), std::vector<std::string>{"adb"});
}

TEST(ExtractPlatformTools, ArchiveReaderFailuresDeleteTheArchive) {
  TempDir dir;
  const fs::path archive = dir.path() / "d.apk";
  write_file(archive, "this is not a zip archive at all");
  ExtractResult r = extract_platform_tools_adb(archive, dir.path(), {"platform-tools/adb"});
  EXPECT_EQ(r.reason(), "Not a zip archive");
  EXPECT_FALSE(fs::exists(archive));

  r = extract_platform_tools_adb(archive, dir.path(), {"platform-tools/adb"});
  EXPECT_EQ(r.reason(), "No such file or directory") << "the system's words when the archive cannot be opened";
}

TEST(PinnedPlatformTools, IsAnHttpsArchiveWithADigest) {
  std::optional<PlatformToolsSource> src = pinned_platform_tools();
#if defined(__linux__) && defined(__x86_64__)
  ASSERT_TRUE(src);
  EXPECT_TRUE(src->url.starts_with("https://")) << src->url;
  EXPECT_TRUE(src->url.ends_with("platform-tools_r37.0.1-linux.zip"));
  EXPECT_TRUE(std::regex_match(src->sha256, std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(src->entries, std::vector<std::string>{"platform-tools/adb"});
#else
  if (src) EXPECT_TRUE(src->url.starts_with("https://"));
#endif
}

// The command itself, through the dispatcher, with an adb already placed.
TEST(EnsureAdbCommand, ExistingAdbMakesAdbReady) {
  TestApp app;
  EXPECT_EQ(app.call("platform_info").value["adbReady"], false);
  write_file(app.folders.root() / "local" / "platform-tools" / "adb", kAdb);
  Answer a = app.call("ensure_adb");
  EXPECT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, nullptr);
  EXPECT_EQ(app.call("platform_info").value["adbReady"], true);
}

}  // namespace
}  // namespace tarsel
