// report_save: CSV exports written into the Downloads folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
};

TEST_F(ReportSave, CreatesTheFolderAndWritesTheBytesUnchanged) {
  ASSERT_FALSE(fs::exists(downloads));
  const std::string csv = "\"room\",\"serial\"\r\n\"101\",\"=cmd\"\r\n";  // no BOM added, CRLF kept
  Answer a = save("Report 2024-05-01.csv", csv);
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, (downloads / "Report2024-05-01.csv").string());
  EXPECT_EQ(read_all(downloads / "Report2024-05-01.csv"), csv);

  // The same name again replaces the file; empty contents give an empty file.
  a = save("Report 2024-05-01.csv", "");
  EXPECT_EQ(a.value, (downloads / "Report2024-05-01.csv").string());
  EXPECT_EQ(fs::file_size(downloads / "Report2024-05-01.csv"), 0u);

  a = save("../../etc/passwd.csv", "x");
  EXPECT_EQ(a.value, (downloads / "etcpasswd.csv").string());
  a = save("", "y");
  EXPECT_EQ(a.value, (downloads / "tarsel-install-report.csv").string());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(downloads)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Report2024-05-01.csv", "etcpasswd.csv", "tarsel-install-report.csv"}));
}

TEST_F(ReportSave, FailuresAnswerTheSystemsWords) {
  // A file where the folder must be.
  std::ofstream(downloads) << "not a folder";
  Answer a = save("a.csv", "x");
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(a.error_text() == os_error_text(EEXIST) || a.error_text() == os_error_text(ENOTDIR)) << a.error_text();
  fs::remove(downloads);

  // A folder where the file must be.
  fs::create_directories(downloads / "a.csv");
  EXPECT_EQ(save("a.csv", "x").error_text(), "Is a directory (os error 21)");

  app.folders.unresolvable = true;
  EXPECT_EQ(save("a.csv", "x").error_text(), "unknown path");
  EXPECT_EQ(app.call("report_save", {{"fileName", "a.csv"}}).error_text(),
            "invalid args `contents` for command `report_save`: command report_save missing required key contents");
  EXPECT_EQ(app.call("report_save", {{"fileName", 1}, {"contents", "x"}}).error_text().substr(0, 50),
            "invalid args `fileName` for command `report_save`:");
}

}  // namespace
}  // namespace tarsel
