#pragma once
// Every benchmark prints its results as Markdown table rows,
//
//   | comparison | ours | baseline | ratio |
//
// so scripts/bench.sh can gather them into one table. The ratio is always
// ours / baseline, each figure carries its unit.
#include <cstdio>
#include <string>
#include <string_view>

namespace tarsel::bench {

inline void print_row(std::string_view comparison, const std::string& ours, const std::string& baseline, double ratio) {
  std::printf("| %.*s | %s | %s | %.2f |\n", static_cast<int>(comparison.size()), comparison.data(), ours.c_str(),
              baseline.c_str(), ratio);
  std::fflush(stdout);
}

inline std::string figure(double value, const char* unit, int decimals = 2) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f %s", decimals, value, unit);
  return buf;
}

// Seconds shown in ms below one second.
inline std::string duration(double secs) { return secs < 1 ? figure(secs * 1000, "ms", 1) : figure(secs, "s", 2); }

}  // namespace tarsel::bench
