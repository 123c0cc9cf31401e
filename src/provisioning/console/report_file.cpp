#include "provisioning/console/report_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/command_error.h"
#include "core/os_error.h"
#include "platform/files.h"

namespace tarsel {
namespace {

// Far more exports of one name than a day of work makes.
constexpr unsigned kMaxNamesTried = 10000;

bool kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string report_file_name(std::string_view proposed) {
  std::string name;
  for (char c : proposed)
    if (kept(c)) name += c;  // bytes of non-ASCII characters are never kept
  name.erase(0, name.find_first_not_of('.'));
  if (name.size() >= 5 && name.ends_with(".csv")) return name;
  return std::string(kDefaultReportFileName);
}

std::string report_file_candidate(std::string_view file_name, unsigned n) {
  if (n <= 1) return std::string(file_name);
  std::string_view stem = file_name.substr(0, file_name.size() - 4);  // without ".csv"
  return std::string(stem) + "-" + std::to_string(n) + ".csv";
}

void create_report_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw CommandError(os_error_text(ec.value()));
}

std::filesystem::path save_report_file(const std::filesystem::path& dir, std::string_view file_name,
                                       std::string_view contents) {
  try {
    return dir / write_new_file(
                     dir, contents, [&](unsigned n) { return report_file_candidate(file_name, n); }, kMaxNamesTried);
  } catch (const std::system_error& e) {
    throw CommandError(os_error_text(e.code().value()));
  }
}

}  // namespace tarsel
