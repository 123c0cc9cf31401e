#pragma once
// The names every provisioning test file uses.
#include <filesystem>
#include <string>
#include <string_view>

#include "provisioning/launcher/launcher_constants.h"
#include "support/test_app.h"

namespace tarsel {

namespace fs = std::filesystem;
namespace L = launcher;

namespace testing {
inline std::string s(std::string_view v) { return std::string(v); }
}  // namespace testing

using testing::s;
using testing::TestApp;

}  // namespace tarsel
