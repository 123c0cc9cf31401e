#pragma once
// The names the download tests share, and the listing of a folder.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "device/downloads/https_test_server.h"
#include "support/test_app.h"

namespace tarsel {

namespace fs = std::filesystem;
using testing::HttpsTestServer;
using testing::read_file;
using testing::sha256_hex;
using testing::TempDir;
using testing::TestApp;
using testing::write_file;

namespace testing {
// The names of the files in `dir`, sorted; none when it does not exist.
inline std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  if (std::filesystem::exists(dir))
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace testing

using testing::listing;

}  // namespace tarsel
