#include "device/adb/adb_ceiling.h"

#include <algorithm>

#include "core/text_lines.h"
#include "core/utf8_text.h"

namespace tarsel {

std::size_t adb_device_ceiling(std::uint64_t open_file_limit) {
  const std::uint64_t descriptors = std::min<std::uint64_t>(kAdbSelectLimit, open_file_limit);
  return descriptors > kAdbServerReserve ? static_cast<std::size_t>(descriptors) - kAdbServerReserve : 0;
}

std::string adb_release_of(std::string_view version_stdout) {
  for (auto raw : split_lines(version_stdout)) {
    auto line = utf8_trim(raw);
    if (!line.starts_with("Version ")) continue;
    auto release = utf8_trim(line.substr(8));
    if (!release.empty() && release.find_first_of(" \t") == std::string_view::npos) return std::string(release);
  }
  return {};
}

AdbError adb_ceiling_reached(std::size_t held, std::size_t ceiling, std::string_view release) {
  const std::string adb = release.empty() ? "adb" : "adb " + std::string(release);
  return AdbError::connect_failed(adb + " already holds " + std::to_string(held) + " TVs and one adb server keeps " +
                                  "at most " + std::to_string(ceiling) + "; " + std::string(kDisconnectTvsThatAreDone) +
                                  " before connecting more");
}

bool is_adb_ceiling_refusal(const AdbError& err) {
  return err.kind == AdbError::Kind::ConnectFailed && err.text.find(" already holds ") != std::string::npos &&
         err.text.find(" one adb server keeps at most ") != std::string::npos &&
         err.text.ends_with(" before connecting more");
}

}  // namespace tarsel
