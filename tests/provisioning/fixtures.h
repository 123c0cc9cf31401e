// The captured TV outputs under tests/provisioning/fixtures/, read whole.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tarsel {

inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TARSEL_PROV_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace tarsel
