// launcher-records.json on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/command_error.h"
#include "provisioning/launcher/launcher_records.h"
#include "support/test_app.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(LauncherRecordsFile, ParsesOnlyTheFilesForm) {
  struct Case {
    std::string text;
    std::optional<LauncherRecords> want;
  } cases[] = {
      {"{}", LauncherRecords{}},
      {R"({"A":{"previous":"a.b/.H","recorded_at":5}})", LauncherRecords{{"A", {"a.b/.H", 5}}}},
      {R"({"A":["a.b/.H",7]})", LauncherRecords{{"A", {"a.b/.H", 7}}}},
      {R"({"A":{"previous":"x","recorded_at":1,"note":[1,2]}})", LauncherRecords{{"A", {"x", 1}}}},
      {R"({"A":{"previous":"x","recorded_at":1},"A":{"previous":"y","recorded_at":2}})",
       LauncherRecords{{"A", {"y", 2}}}},
      {R"({"A":{"previous":"x","recorded_at":18446744073709551615}})",
       LauncherRecords{{"A", {"x", 18446744073709551615ull}}}},
      {" \r\n\t{}\n ", LauncherRecords{}},
      {R"({"A":{"previous":"x"}})", std::nullopt},
      {R"({"A":{"previous":"x","recorded_at":1,"previous":"y"}})", std::nullopt},
      {R"({"A":{"previous":"x","recorded_at":-1}})", std::nullopt},
      {R"({"A":{"previous":"x","recorded_at":1.5}})", std::nullopt},
      {R"({"A":{"previous":"x","recorded_at":"1"}})", std::nullopt},
      {R"({"A":{"previous":"x","recorded_at":18446744073709551616}})", std::nullopt},
      {R"({"A":["x",1,2]})", std::nullopt},
      {R"({"A":{"previous":"x","recorded_at":1}} x)", std::nullopt},
      {R"([])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_launcher_records(c.text), c.want) << c.text;
}

TEST(LauncherRecordsFile, WritesThePrettyForm) {
  EXPECT_EQ(serialize_launcher_records({}), "{}");
  EXPECT_EQ(serialize_launcher_records({{"B", {"b.c/.X", 2}}, {"A\x01\"", {"a.b/.H", 1}}}),
            "{\n  \"A\\u0001\\\"\": {\n    \"previous\": \"a.b/.H\",\n    \"recorded_at\": 1\n  },\n"
            "  \"B\": {\n    \"previous\": \"b.c/.X\",\n    \"recorded_at\": 2\n  }\n}");
}

TEST(LauncherRecordsFile, StoreLookupRemove) {
  TempDir dir;
  fs::path path = dir.path() / "data" / "nested" / "launcher-records.json";
  EXPECT_EQ(lookup_launcher_record(path, "SER"), std::nullopt);
  remove_launcher_record(path, "SER");  // nothing there: nothing written
  EXPECT_FALSE(fs::exists(path));

  store_launcher_record(path, "SER", "com.tv.home/.Home");
  auto rec = lookup_launcher_record(path, "SER");
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->previous, "com.tv.home/.Home");
  EXPECT_GT(rec->recorded_at, 1700000000u);
  store_launcher_record(path, "OTHER", "x.y/.Z");
  std::string other_before = read(path).substr(0, read(path).find("\"SER\""));
  store_launcher_record(path, "SER", "com.tv.other/.Home");
  EXPECT_EQ(read(path).substr(0, other_before.size()), other_before);  // the other record unchanged
  EXPECT_EQ(lookup_launcher_record(path, "SER")->previous, "com.tv.other/.Home");
  EXPECT_EQ(read(path).back(), '}');
  mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // the usual mode, not the temporary file's 0600

  // Removing a key that has no record does not rewrite the file.
  struct stat before {};
  ::stat(path.c_str(), &before);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  remove_launcher_record(path, "NOBODY");
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_ino, after.st_ino);

  remove_launcher_record(path, "SER");
  EXPECT_EQ(lookup_launcher_record(path, "SER"), std::nullopt);
  EXPECT_TRUE(lookup_launcher_record(path, "OTHER"));
  // Only the records file and its lock file are left: no temporary files.
  EXPECT_EQ(names_in(path.parent_path()),
            (std::vector<std::string>{"launcher-records.json", "launcher-records.json.lock"}));
}

// A writer that died between its write and its rename left temporary
// files: the next writer removes them under the lock.
TEST(LauncherRecordsFile, LeftoverTemporaryFilesAreRemoved) {
  TempDir dir;
  fs::path path = dir.path() / "launcher-records.json";
  write(dir.path() / "launcher-records.json.tmp.Ab12Cd", R"({"HALF":)");
  write(dir.path() / "launcher-records.json.tmp", "{}");
  write(dir.path() / "other.json.tmp.Ab12Cd", "not ours");
  store_launcher_record(path, "A", "a.b/.H");
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"launcher-records.json", "launcher-records.json.lock", "other.json.tmp.Ab12Cd"}));
}

// Switching off a TV that has no record only reads: a data folder where the
// lock file cannot be made (here a folder in its place) fails only a
// removal that has something to write.
TEST(LauncherRecordsFile, RemovalWithoutARecordTakesNoLock) {
  TempDir dir;
  fs::path path = dir.path() / "launcher-records.json";
  store_launcher_record(path, "A", "a.b/.H");
  fs::remove(dir.path() / "launcher-records.json.lock");
  EXPECT_NO_THROW(remove_launcher_record(path, "NOBODY"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"launcher-records.json"}) << "no lock file made";

  fs::create_directories(dir.path() / "launcher-records.json.lock");
  EXPECT_NO_THROW(remove_launcher_record(path, "NOBODY"));
  EXPECT_THROW(remove_launcher_record(path, "A"), LauncherRecordsError);
  EXPECT_TRUE(lookup_launcher_record(path, "A")) << "a failed removal keeps the record";
}

TEST(LauncherRecordsFile, CorruptFileIsKeptAside) {
  TempDir dir;
  fs::path path = dir.path() / "launcher-records.json";
  const std::string corrupt = R"({"OLD":{"previous":"a.b/.Home"}})";  // no recorded_at
  write(path, corrupt);
  EXPECT_EQ(lookup_launcher_record(path, "OLD"), std::nullopt);
  store_launcher_record(path, "NEW", "c.d/.Home");
  auto records = load_launcher_records(path);
  EXPECT_EQ(records.size(), 1u);
  EXPECT_TRUE(records.contains("NEW"));
  bool kept = false;
  for (auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().starts_with("launcher-records.json.corrupt-")) kept = read(e.path()) == corrupt;
  EXPECT_TRUE(kept);
}

TEST(LauncherRecordsFile, UnreadableFileIsNotOverwritten) {
  TempDir dir;
  fs::path path = dir.path() / "launcher-records.json";
  fs::create_directories(path / "inner");  // a folder where the file should be
  EXPECT_THROW(store_launcher_record(path, "A", "a.b/.H"), LauncherRecordsError);
  EXPECT_TRUE(fs::is_directory(path / "inner"));
  // A file where the folder must be.
  write(dir.path() / "blocker", "x");
  EXPECT_THROW(store_launcher_record(dir.path() / "blocker" / "launcher-records.json", "A", "a.b/.H"),
               LauncherRecordsError);
}

TEST(LauncherRecordsFile, ConcurrentStoresLoseNothing) {
  TempDir dir;
  fs::path path = dir.path() / "launcher-records.json";
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back(
        [&, i] { store_launcher_record(path, "T" + std::to_string(i), "a.b/.H" + std::to_string(i)); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(load_launcher_records(path).size(), 8u);

  // Two processes at once, each storing its own keys: the file lock keeps them apart.
  std::vector<pid_t> kids;
  for (int p = 0; p < 2; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0; i < 20; ++i)
        store_launcher_record(path, "P" + std::to_string(p) + "-" + std::to_string(i), "x.y/.Z");
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(load_launcher_records(path).size(), 48u);
}

TEST(LauncherRecordsFile, PathFollowsTheDataFolder) {
  testing::TestApp app;
  AppHandle handle{&app.state, &app.events, &app.folders};
  EXPECT_EQ(launcher_records_path(handle), app.folders.root() / "data" / "launcher-records.json");
  app.folders.unresolvable = true;
  EXPECT_THROW(launcher_records_path(handle), CommandError);
}

}  // namespace
}  // namespace tarsel
