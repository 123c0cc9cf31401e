#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "platform/linux/throw_errno.h"

namespace tarsel {

UniqueFd open_for_reading(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw_errno(errno);
  return fd;
}

void set_file_mode(const std::filesystem::path& file, unsigned mode) {
  int rc;
  do rc = ::chmod(file.c_str(), static_cast<mode_t>(mode));
  while (rc != 0 && errno == EINTR);
  if (rc != 0) throw_errno(errno);
}

void read_file_chunks(const std::filesystem::path& file, const std::function<void(std::string_view)>& chunk) {
  UniqueFd fd = open_for_reading(file);
  std::vector<char> buf(64 * 1024);
  for (;;) {
    ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    if (n == 0) return;
    chunk(std::string_view(buf.data(), static_cast<std::size_t>(n)));
  }
}

void sync_file(int fd) {
  if (::fsync(fd) != 0) throw_errno(errno);
}

void sync_folder(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace tarsel
