// The survey command's argument and range errors, answered before any
// network work starts.
#include <gtest/gtest.h>

#include "support/test_app.h"

namespace tarsel {
namespace {

TEST(SurveyScanCommand, RejectsBadRangesBeforeScanning) {
  const std::vector<std::pair<Json, std::string>> cases{
      {Json{{"ranges", "10.0.0.0/24"}},
       "invalid args `ranges` for command `survey_scan`: invalid type: string \"10.0.0.0/24\", expected a sequence"},
      {Json{{"ranges", Json::array({"10.0.0.1", 5})}}, ""},  // any argument error naming the key
      {Json{{"ranges", Json::array({"10.0.0.0/21"})}}, "prefix too large: 10.0.0.0/21"},
      {Json{{"ranges", Json::array({" nope "})}}, "invalid range: nope"},
      {Json{{"ranges", Json::array({"8.8.8.8"})}}, "not a private address: 8.8.8.8"},
      {Json{{"ranges", Json::array({"10.0.0.0/22", "10.0.8.0/22"})}}, "too many hosts (max 1024)"},
  };
  testing::TestApp app;
  for (const auto& [args, want] : cases) {
    auto answer = app.call("survey_scan", args);
    ASSERT_FALSE(answer.ok) << args.dump();
    if (want.empty()) {
      EXPECT_TRUE(answer.error_text().starts_with("invalid args `ranges` for command `survey_scan`: "))
          << answer.error_text();
    } else {
      EXPECT_EQ(answer.error_text(), want) << args.dump();
    }
  }
}

}  // namespace
}  // namespace tarsel
