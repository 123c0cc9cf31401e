#include <gtest/gtest.h>

#include "device/downloads/apk_error.h"
#include "device/downloads/https_test_server.h"
#include "device/downloads/sha256.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

using testing::sha256_hex;
using testing::TempDir;
using testing::write_file;

const std::string kHello = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";  // "hello"

std::string display_of(auto&& fn) {
  try {
    fn();
  } catch (const ApkFailure& f) {
    return f.what();
  }
  return "ok";
}

TEST(ApkError, DisplayTexts) {
  const std::pair<ApkError, std::string> cases[] = {
      {ApkError::download_failed("HTTP status 404"), "download failed: HTTP status 404"},
      {ApkError::checksum_mismatch(), "checksum mismatch"},
      {ApkError::size_mismatch(1000, 1024), "size mismatch: expected 1000, got 1024"},
      {ApkError::invalid_sha256(), "invalid sha256"},
      {ApkError::https_only(), "only https URLs are allowed"},
      {ApkError::io("Permission denied"), "io: Permission denied"},
  };
  for (const auto& [e, text] : cases) EXPECT_EQ(apk_error_display(e), text);
}

TEST(NormalizeSha256, AcceptsAndRefuses) {
  const std::string upper = "2CF24DBA5FB0A30E26E83B2AC5B9E29E1B161E5C1FA7425E73043362938B9824";
  const std::pair<std::string, std::string> cases[] = {
      {kHello, kHello},
      {"  " + upper + "\t\n", kHello},
      {"\xE3\x80\x80" + kHello + "\xC2\xA0", kHello},  // ideographic space, NBSP
      {kHello.substr(0, 63), "invalid sha256"},
      {kHello + "0", "invalid sha256"},
      {kHello.substr(0, 63) + "g", "invalid sha256"},
      {"", "invalid sha256"},
      {"   \t ", "invalid sha256"},
      {kHello.substr(0, 32) + " " + kHello.substr(33), "invalid sha256"},  // inner blank
  };
  for (const auto& [in, want] : cases) {
    std::string got;
    try {
      got = normalize_sha256(in);
    } catch (const ApkFailure& f) {
      got = f.what();
    }
    EXPECT_EQ(got, want) << "input [" << in << "]";
  }
}

TEST(Sha256FileMatches, ChecksFileAgainstDigest) {
  TempDir dir;
  const auto file = dir.path() / "f.apk";
  write_file(file, "hello");
  EXPECT_EQ(display_of([&] { sha256_file_matches(file, " " + kHello + " "); }), "ok");
  EXPECT_EQ(display_of([&] { sha256_file_matches(file, sha256_hex("other")); }), "checksum mismatch");
  // The expected digest is checked before the file is opened.
  EXPECT_EQ(display_of([&] { sha256_file_matches(dir.path() / "missing", "xyz"); }), "invalid sha256");
  EXPECT_EQ(display_of([&] { sha256_file_matches(dir.path() / "missing", kHello); }), "io: No such file or directory");
  EXPECT_EQ(display_of([&] { sha256_file_matches(dir.path(), kHello); }), "io: Is a directory");

  // Larger than one 64 KiB read, and not a multiple of it.
  std::string big(200 * 1024 + 7, 'x');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  write_file(file, big);
  EXPECT_EQ(display_of([&] { sha256_file_matches(file, sha256_hex(big)); }), "ok");
}

}  // namespace
}  // namespace tarsel
