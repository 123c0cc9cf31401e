#include "device/adb/adb_ceiling.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarsel {
namespace {

TEST(AdbCeiling, TheLowerOfSelectsBoundAndTheOpenFileLimitLessTheReserve) {
  const std::pair<std::uint64_t, std::size_t> cases[] = {
      {std::numeric_limits<std::uint64_t>::max(), 976},  // unlimited: select() still stops at 1024
      {20000, 976},
      {1024, 976},
      {1000, 952},
      {256, 208},  // macOS's default for an application
      {49, 1},
      {48, 0},
      {0, 0},
  };
  for (auto [limit, ceiling] : cases) EXPECT_EQ(adb_device_ceiling(limit), ceiling) << limit;
}

TEST(AdbCeiling, ReleaseFromAdbVersion) {
  const std::pair<std::string, std::string> cases[] = {
      {"Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\nInstalled as "
       "/usr/lib/android-sdk/platform-tools/adb\n",
       "29.0.6-debian"},
      {"Android Debug Bridge version 1.0.41\r\nVersion 34.0.5-debian\r\nInstalled as /usr/bin/adb\r\nRunning on "
       "Linux\r\n",
       "34.0.5-debian"},
      {"Android Debug Bridge version 1.0.41\nVersion 37.0.1-13714624\nInstalled as /x/adb\nRunning on Darwin 24.6.0 "
       "(arm64)\n",
       "37.0.1-13714624"},
      {"Android Debug Bridge version 1.0.39\n", ""},
      {"Version \n", ""},
      {"Version two words\n", ""},
      {"", ""},
  };
  for (const auto& [out, release] : cases) EXPECT_EQ(adb_release_of(out), release) << out;
}

TEST(AdbCeiling, TheRefusalSaysWhatToDo) {
  EXPECT_EQ(adb_error_display(adb_ceiling_reached(976, 976, "29.0.6-debian")),
            "connect failed: adb 29.0.6-debian already holds 976 TVs and one adb server keeps at most 976; disconnect "
            "TVs that are done (adb disconnect, or restart the adb server) before connecting more");
  EXPECT_EQ(adb_error_display(adb_ceiling_reached(3, 2, "")),
            "connect failed: adb already holds 3 TVs and one adb server keeps at most 2; disconnect TVs that are done "
            "(adb disconnect, or restart the adb server) before connecting more");
}

}  // namespace
}  // namespace tarsel
