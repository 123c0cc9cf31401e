#include "device/downloads/verified_download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "device/downloads/apk_error.h"
#include "device/downloads/download_test_names.h"
#include "device/downloads/fetch_process.h"

namespace tarsel {
namespace {

std::string pattern(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) & 0xff);
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class VerifiedDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir;
    server_ = new HttpsTestServer(work_->path());
    body_ = pattern(1024, 1);
    server_->put("body", body_);
    std::string changed = body_;
    changed[517] ^= 0x01;
    server_->put("changed", changed);
  }
  static void TearDownTestSuite() {
    delete server_;
    delete work_;
  }

  DownloadOptions trusted() const {
    DownloadOptions o;
    o.ca_file = server_->ca_file();
    return o;
  }
  // The display text of a download's failure, or "ok".
  std::string run(const std::string& url, const std::string& sha, std::uint64_t size, const DownloadOptions& opt,
                  fs::path* out = nullptr) {
    try {
      fs::path p = download_verified_file(url, sha, folder(), size, opt);
      if (out) *out = p;
      return "ok";
    } catch (const ApkFailure& f) {
      return f.what();
    }
  }
  fs::path folder() const { return dir_.path() / "cache" / "apk"; }

  static TempDir* work_;
  static HttpsTestServer* server_;
  static std::string body_;
  TempDir dir_;
};
TempDir* VerifiedDownload::work_ = nullptr;
HttpsTestServer* VerifiedDownload::server_ = nullptr;
std::string VerifiedDownload::body_;

TEST_F(VerifiedDownload, EdgeCases) {
  const std::string d = sha256_hex(body_);
  const std::string https = server_->url("");
  const std::string http_form = "http://" + https.substr(8);
  struct Case {
    const char* what;
    std::string url;
    std::string sha;
    std::uint64_t size;
    std::string want;  // the exact text, or a prefix ending in ": "
    std::size_t requests;
  };
  const Case cases[] = {
      {"upper-case scheme, bad digest too", "HTTPS" + https.substr(5) + "files/body", "nope", 1024,
       "only https URLs are allowed", 0},
      {"plain http", http_form + "files/body", d, 1024, "only https URLs are allowed", 0},
      {"63 digits", https + "files/body", d.substr(1), 1024, "invalid sha256", 0},
      {"digest upper case with blanks", https + "files/body", "  " + upper(d) + " ", 1024, "ok", 1},
      {"size 0: only the digest decides", https + "files/body", d, 0, "ok", 1},
      {"chunked body", https + "chunked/body", d, 1024, "ok", 1},
      {"redirect on https", https + "redirect/body", d, 1024, "ok", 2},
      {"redirect to http refused", https + "redirect-http/body", d, 1024, "download failed: ", 1},
      {"404", https + "status/404?token=SeCrEtT0ken", d, 1024, "download failed: HTTP status 404", 1},
      {"500", https + "status/500", d, 1024, "download failed: HTTP status 500", 1},
      {"body over the size in one chunk", https + "files/body", d, 1000, "size mismatch: expected 1000, got 1024", 1},
      {"body under the size", https + "files/body", d, 4096, "size mismatch: expected 4096, got 1024", 1},
      {"one changed byte", https + "files/changed", d, 1024, "checksum mismatch", 1},
      {"connection closed early", https + "truncated/body", d, 0, "download failed: ", 1},
      {"nothing listening", "https://127.0.0.1:1/files/body?token=SeCrEtT0ken", d, 0, "download failed: ", 0},
      {"unparsable URL", "https://[::1/x?token=SeCrEtT0ken", d, 0, "download failed: ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder());
    const std::size_t before = server_->requests();
    fs::path path;
    const std::string got = run(c.url, c.sha, c.size, trusted(), &path);
    if (c.want.ends_with(": ")) {
      EXPECT_TRUE(got.starts_with(c.want)) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
    EXPECT_EQ(got.find("SeCrEtT0ken"), std::string::npos) << got;
    EXPECT_EQ(got.find("127.0.0.1:"), std::string::npos) << "the URL leaked: " << got;
    EXPECT_EQ(server_->requests() - before, c.requests);
    if (got == "ok") {
      EXPECT_EQ(path, folder() / (d + ".apk"));
      EXPECT_EQ(read_file(path), body_);
      EXPECT_EQ(listing(folder()), std::vector<std::string>{d + ".apk"});
    } else if (c.want == "only https URLs are allowed" || c.want == "invalid sha256") {
      EXPECT_FALSE(fs::exists(folder())) << "refused before the folder was made";
    } else {
      EXPECT_EQ(listing(folder()), std::vector<std::string>{}) << "no .apk.part left behind";
    }
  }
}

TEST_F(VerifiedDownload, ReusesVerifiedFileWithoutRequestAndReplacesOthers) {
  const std::string d = sha256_hex(body_);
  const fs::path final_path = folder() / (d + ".apk");
  write_file(final_path, body_);
  std::size_t before = server_->requests();
  // The size is not consulted for a file that is already verified.
  EXPECT_EQ(run(server_->url("files/body"), d, 7, trusted()), "ok");
  EXPECT_EQ(server_->requests(), before);

  // A final file with another digest survives a failed download...
  write_file(final_path, "stale");
  EXPECT_EQ(run(server_->url("files/changed"), d, 1024, trusted()), "checksum mismatch");
  EXPECT_EQ(read_file(final_path), "stale");
  // ...and is replaced by a verified one.
  EXPECT_EQ(run(server_->url("files/body"), d, 1024, trusted()), "ok");
  EXPECT_EQ(read_file(final_path), body_);
  EXPECT_EQ(listing(folder()), std::vector<std::string>{d + ".apk"});
}

TEST_F(VerifiedDownload, UntrustedCertificateFails) {
  // No test CA given: the system's trust store does not know it.
  const std::string got = run(server_->url("files/body"), sha256_hex(body_), 1024, DownloadOptions{});
  EXPECT_TRUE(got.starts_with("download failed: ")) << got;
  EXPECT_EQ(listing(folder()), std::vector<std::string>{});
}

// The process's TCP connections that a spawned child would inherit.
// (libcurl's internal wake-up socket pair is not ours to set; the adb runner
// closes every inherited descriptor in its children anyway.)
std::vector<std::string> inheritable_tcp_sockets() {
  std::string tcp_inodes;
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string f;
      for (int i = 0; i < 10 && fields >> f; ++i) {
      }
      tcp_inodes += " " + f + " ";
    }
  }
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string link = fs::read_symlink(e.path(), ec).string();
    if (!link.starts_with("socket:[")) continue;
    const std::string inode = link.substr(8, link.size() - 9);
    if (tcp_inodes.find(" " + inode + " ") == std::string::npos) continue;
    std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
    for (std::string line; std::getline(info, line);) {
      if (line.starts_with("flags:") && !(std::stoul(line.substr(6), nullptr, 8) & 02000000)) {
        found.push_back(e.path().filename().string());
      }
    }
  }
  return found;
}

TEST_F(VerifiedDownload, StalledTransferIsAbandoned) {
  DownloadOptions opt = trusted();
  opt.low_speed_time = std::chrono::seconds(2);
  const auto start = std::chrono::steady_clock::now();
  auto stalled =
      std::async(std::launch::async, [&] { return run(server_->url("stall/body"), sha256_hex(body_), 1024, opt); });
  // While it hangs, its connection is open: adb children must not inherit it.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(inheritable_tcp_sockets(), std::vector<std::string>{});
  const std::string got = stalled.get();
  const auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(got.starts_with("download failed: ")) << got;
  EXPECT_LT(secs, 30.0) << "the transfer hung";
  std::cout << "stalled transfer given up after " << secs << " s: " << got << "\n";
  EXPECT_EQ(listing(folder()), std::vector<std::string>{}) << "the .apk.part is deleted";
}

TEST_F(VerifiedDownload, ConcurrentDownloadsOfOneDigestMakeOneRequest) {
  const std::string big = pattern(8 << 20, 7);
  server_->put("big", big);
  const std::string d = sha256_hex(big);
  const std::size_t before = server_->requests();
  std::vector<std::future<std::string>> runs;
  for (int i = 0; i < 4; ++i) {
    runs.push_back(std::async(std::launch::async, [&] {
      try {
        return download_verified_file(server_->url("files/big"), d, folder(), big.size(), trusted()).string();
      } catch (const ApkFailure& f) {
        return std::string(f.what());
      }
    }));
  }
  for (auto& r : runs) EXPECT_EQ(r.get(), (folder() / (d + ".apk")).string());
  EXPECT_EQ(server_->requests() - before, 1u);
  EXPECT_EQ(read_file(folder() / (d + ".apk")), big);
  EXPECT_EQ(listing(folder()), std::vector<std::string>{d + ".apk"});
}

// Waits up to 20 s until `dir` holds a file whose name begins with `prefix`.
bool appears(const fs::path& dir, const std::string& prefix) {
  for (int i = 0; i < 400; ++i) {
    for (const auto& name : listing(dir))
      if (name.starts_with(prefix)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Two program instances fetching one release at once, the first over a slow
// link: neither may truncate or rename the other's bytes. The second waits
// for the first and reuses its verified file.
TEST_F(VerifiedDownload, TwoProcessesFetchingOneDigestBothGetTheVerifiedFile) {
  const std::string big = pattern(4 << 20, 11);
  server_->put("release", big);
  const std::string d = sha256_hex(big);
  const std::string size = std::to_string(big.size());
  const std::string ca = server_->ca_file().string();
  const std::size_t before = server_->requests();

  testing::FetchProcess slow({"fetch", server_->url("slow/release"), d, size, folder().string(), ca});
  ASSERT_TRUE(appears(folder(), d + ".apk.part.")) << "the slow download never started";
  testing::FetchProcess fast({"fetch", server_->url("files/release"), d, size, folder().string(), ca});

  const std::string want = (folder() / (d + ".apk")).string();
  EXPECT_EQ(slow.result(), want);
  EXPECT_EQ(fast.result(), want);
  EXPECT_EQ(sha256_hex(read_file(want)), d);
  EXPECT_EQ(server_->requests() - before, 1u) << "the second instance reuses the first one's file";
  EXPECT_EQ(listing(folder()), std::vector<std::string>{d + ".apk"}) << "no temporary or lock file left";
}

// What a writer that died leaves (its temporary files) is cleared by the
// next download of that digest, and never renamed into place.
TEST_F(VerifiedDownload, LeftoversOfADeadWriterAreRemoved) {
  const std::string d = sha256_hex(body_);
  const std::string other = sha256_hex("another release");
  write_file(folder() / (d + ".apk.part"), "old fixed-name part");
  write_file(folder() / (d + ".apk.part.Ab12Cd"), std::string(1024, '\0'));
  write_file(folder() / (other + ".apk.part.Xy34Zw"), "another digest's download");
  EXPECT_EQ(run(server_->url("files/body"), d, 1024, trusted()), "ok");
  EXPECT_EQ(read_file(folder() / (d + ".apk")), body_);
  std::vector<std::string> want{d + ".apk", other + ".apk.part.Xy34Zw"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(listing(folder()), want) << "another digest's download is not this one's to remove";
}

// A body that never ends stops as soon as it passes the expected size.
TEST_F(VerifiedDownload, EndlessBodyStopsAtTheExpectedSize) {
  const std::string got = run(server_->url("endless/body"), sha256_hex(body_), 1 << 20, trusted());
  EXPECT_TRUE(got.starts_with("size mismatch: expected 1048576, got ")) << got;
  EXPECT_LT(std::stoull(got.substr(got.rfind(' ') + 1)), (1u << 20) + (1u << 20)) << "read far past the size";
  EXPECT_EQ(listing(folder()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarsel
