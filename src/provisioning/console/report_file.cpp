#include "provisioning/console/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/command_error.h"

namespace tarsel {
namespace {

bool kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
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

std::string os_error_text(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

void create_report_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw CommandError(os_error_text(ec.value()));
}

void write_report_file(const std::filesystem::path& path, std::string_view contents) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw CommandError(os_error_text(errno));
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw CommandError(os_error_text(err));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) throw CommandError(os_error_text(errno));
}

}  // namespace tarsel
