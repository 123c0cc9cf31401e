// report_save: CSV exports written into the Downloads folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/os_error.h"
#include "provisioning/console/report_file.h"
#include "provisioning/test_names.h"

namespace tarsel {
namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ReportFileName, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"Report 2024-05-01.csv", "Report2024-05-01.csv"},
      {"../../x/y.csv", "xy.csv"},
      {"..\\..\\C:\\x.csv", "Cx.csv"},
      {"a.csv", "a.csv"},
      {"Caf\xc3\xa9 \xe2\x84\x96 1.csv", "Caf1.csv"},
      {"survey_2024.06.csv", "survey_2024.06.csv"},
      {".hidden.csv", "hidden.csv"},
      {".csv", "tarsel-install-report.csv"},
      {"csv", "tarsel-install-report.csv"},
      {"", "tarsel-install-report.csv"},
      {"report.CSV", "tarsel-install-report.csv"},
      {"report.txt", "tarsel-install-report.csv"},
      {"report", "tarsel-install-report.csv"},
      {"/ : \xc3\xa9", "tarsel-install-report.csv"},
      {"x.csv/", "x.csv"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(report_file_name(in), want) << in;
}

struct ReportSave : ::testing::Test {
  TestApp app;
  fs::path downloads = app.folders.root() / "Downloads";
  Answer save(const std::string& name, const std::string& contents) {
    return app.call("report_save", {{"fileName", name}, {"contents", contents}});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(downloads)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ReportSave, CreatesTheFolderAndWritesTheBytesUnchanged) {
  ASSERT_FALSE(fs::exists(downloads));
  const std::string csv = "\"room\",\"serial\"\r\n\"101\",\"=cmd\"\r\n";  // no BOM added, CRLF kept
  Answer a = save("Report 2024-05-01.csv", csv);
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, (downloads / "Report2024-05-01.csv").string());
  EXPECT_EQ(read_all(downloads / "Report2024-05-01.csv"), csv);

  // Empty contents give an empty file.
  a = save("empty.csv", "");
  EXPECT_EQ(a.value, (downloads / "empty.csv").string());
  EXPECT_EQ(fs::file_size(downloads / "empty.csv"), 0u);

  a = save("../../etc/passwd.csv", "x");
  EXPECT_EQ(a.value, (downloads / "etcpasswd.csv").string());
  EXPECT_EQ(names(), (std::vector<std::string>{"Report2024-05-01.csv", "empty.csv", "etcpasswd.csv"}))
      << "nothing but the reports: no temporary file";
}

// The second export of a day ("Install more TVs", or any name that falls
// back to the default) is saved beside the first, and the answer says where.
TEST_F(ReportSave, LaterExportsOfOneNameKeepTheEarlierOnes) {
  const std::string want[] = {"tarsel-install-report.csv", "tarsel-install-report-2.csv",
                              "tarsel-install-report-3.csv"};
  for (int i = 0; i < 3; ++i) {
    Answer a = save(i == 1 ? "" : "tarsel-install-report.csv", "export " + std::to_string(i));
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_EQ(a.value, (downloads / want[i]).string());
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read_all(downloads / want[i]), "export " + std::to_string(i));

  // A free name between taken ones is used; a name like "x-2.csv" counts on.
  fs::remove(downloads / want[1]);
  EXPECT_EQ(save("tarsel-install-report.csv", "again").value, (downloads / want[1]).string());
  EXPECT_EQ(save("tarsel-install-report-2.csv", "its own").value,
            (downloads / "tarsel-install-report-2-2.csv").string());
}

// Whatever holds a name (a link to a file elsewhere, a dangling link, a
// folder) keeps it: the export goes to the next free name.
TEST_F(ReportSave, EntriesInTheWayAreNeverFollowedOrReplaced) {
  fs::create_directories(downloads);
  testing::TempDir elsewhere;
  const fs::path outside = elsewhere.path() / "bashrc";
  std::ofstream(outside) << "precious";
  fs::create_symlink(outside, downloads / "a.csv");
  fs::create_symlink(elsewhere.path() / "not-yet", downloads / "b.csv");
  fs::create_directories(downloads / "c.csv");

  for (const std::string n : {"a", "b", "c"}) {
    Answer a = save(n + ".csv", "report " + n);
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_EQ(a.value, (downloads / (n + "-2.csv")).string());
    EXPECT_EQ(read_all(downloads / (n + "-2.csv")), "report " + n);
  }
  EXPECT_EQ(read_all(outside), "precious");
  EXPECT_TRUE(fs::is_symlink(downloads / "a.csv"));
  EXPECT_FALSE(fs::exists(elsewhere.path() / "not-yet")) << "a dangling link is not a way out";
  EXPECT_TRUE(fs::is_directory(downloads / "c.csv"));
}

TEST_F(ReportSave, FailuresAnswerTheSystemsWords) {
  // A file where the folder must be.
  std::ofstream(downloads) << "not a folder";
  Answer a = save("a.csv", "x");
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.error_text() == os_error_text(EEXIST) || a.error_text() == os_error_text(ENOTDIR)) << a.error_text();
  fs::remove(downloads);

  app.folders.unresolvable = true;
  EXPECT_EQ(save("a.csv", "x").error_text(), "unknown path");
  EXPECT_EQ(app.call("report_save", {{"fileName", "a.csv"}}).error_text(),
            "invalid args `contents` for command `report_save`: command report_save missing required key contents");
  EXPECT_EQ(app.call("report_save", {{"fileName", 1}, {"contents", "x"}}).error_text().substr(0, 50),
            "invalid args `fileName` for command `report_save`:");
}

}  // namespace
}  // namespace tarsel
