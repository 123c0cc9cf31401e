#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/test_app.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(SelfUpdate, DownloadAndInstallReadArgumentsThenRefuse) {
  TestApp app;
  struct Case {
    const char* command;
    const char* args;
    std::string answer;
  };
  const std::string pre_d = "invalid args `", mid_d = "` for command `";
  const Case cases[] = {
      {"self_update_download", R"({"url":"anything","sha256":"","sizeBytes":0})", "unsupported"},
      {"self_update_download", R"({"sha256":"","sizeBytes":0})",
       "invalid args `url` for command `self_update_download`: command self_update_download missing required key url"},
      {"self_update_download", R"({"url":"u","sha256":"s","sizeBytes":-1})",
       "invalid args `sizeBytes` for command `self_update_download`: invalid value: integer `-1`, expected u64"},
      {"self_update_download", R"({"url":"u","sha256":"s","sizeBytes":"9"})",
       "invalid args `sizeBytes` for command `self_update_download`: invalid type: string \"9\", expected u64"},
      {"self_update_install", R"({"sha256":"s","sizeBytes":1})", "unsupported"},
      {"self_update_install", R"({"sha256":1,"sizeBytes":1})",
       "invalid args `sha256` for command `self_update_install`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(app.call(c.command, Json::parse(c.args)).error_text(), c.answer) << c.args;
  EXPECT_FALSE(fs::exists(app.folders.root() / "cache"));  // nothing touched

  app.folders.unresolvable = true;
  EXPECT_EQ(app.call("self_update_install", Json::parse(R"({"sha256":"s","sizeBytes":1})")).error_text(), "io");
  EXPECT_EQ(app.call("self_update_cleanup").error_text(), "io");
  EXPECT_EQ(app.call("self_update_download", Json::parse(cases[0].args)).error_text(), "unsupported");
}

TEST(SelfUpdate, CleanupRemovesTheTreeButNeverFollowsLinks) {
  TestApp app;
  fs::path dir = app.folders.root() / "cache" / "self-update";
  fs::path outside = app.folders.root() / "outside";
  touch(outside / "keep.txt");
  touch(dir / "a.bin");
  touch(dir / "sub" / "deeper" / "b.bin");
  fs::create_directory_symlink(outside, dir / "sub" / "link-to-outside");
  fs::create_symlink(outside / "keep.txt", dir / "file-link");

  Answer a = app.call("self_update_cleanup");
  EXPECT_TRUE(a.ok) << a.value;
  EXPECT_TRUE(a.value.is_null());
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(app.call("self_update_cleanup").ok);  // nothing there: still null

  // The folder itself a link: only the link goes.
  fs::create_directories(dir.parent_path());
  fs::create_directory_symlink(outside, dir);
  EXPECT_TRUE(app.call("self_update_cleanup").ok);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));

  // A regular file in its place is left alone.
  touch(dir);
  EXPECT_EQ(app.call("self_update_cleanup").error_text(), "io");
  EXPECT_TRUE(fs::is_regular_file(dir));
}

TEST(SelfUpdate, CleanupReportsEntriesThatCannotBeRemoved) {
  if (geteuid() == 0) GTEST_SKIP() << "root removes entries of read-only folders";
  TestApp app;
  fs::path dir = app.folders.root() / "cache" / "self-update";
  touch(dir / "locked" / "f");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(app.call("self_update_cleanup").error_text(), "io");
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace tarsel
