// Lock files, exclusive temporary files and new files published with
// linkat(2), on Linux.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/linux/throw_errno.h"

namespace tarsel {
namespace fs = std::filesystem;

namespace {

std::string random_suffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 gen{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string s(6, '\0');
  for (char& c : s) c = kChars[pick(gen)];
  return s;
}

bool same_file(int fd, const fs::path& path) {
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(fs::path path, bool remove_when_released) : path_(std::move(path)), remove_(remove_when_released) {
  for (;;) {
    UniqueFd fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd) throw_errno(errno);
    while (::flock(fd.get(), LOCK_EX) != 0)
      if (errno != EINTR) throw_errno(errno);
    // A holder that removes the file releases it afterwards: whoever locked
    // the removed file must lock the one now at the path instead.
    if (!remove_ || same_file(fd.get(), path_)) {
      fd_ = std::move(fd);
      return;
    }
  }
}

std::unique_ptr<FileLock> FileLock::try_lock(fs::path path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!fd) throw_errno(errno);
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return nullptr;
    if (errno != EINTR) throw_errno(errno);
  }
  return std::unique_ptr<FileLock>(new FileLock(std::move(path), std::move(fd)));
}

FileLock::~FileLock() {
  if (remove_) ::unlink(path_.c_str());
  fd_.reset();  // closing releases the flock
}

TemporaryFile create_unique_file(const fs::path& dir, std::string_view prefix) {
  for (int attempt = 0;; ++attempt) {
    fs::path path = dir / (std::string(prefix) + random_suffix());
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd) return {std::move(fd), std::move(path)};
    if (errno != EEXIST || attempt == 100) throw_errno(errno);
  }
}

void remove_files_starting_with(const fs::path& dir, std::string_view prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().native().starts_with(prefix)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string write_new_file(const fs::path& dir, std::string_view contents,
                           const std::function<std::string(unsigned)>& name_for, unsigned max_names) {
  UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd) throw_errno(errno);

  // An unnamed file where the file system has them (nothing is left behind
  // even if the process dies), else a hidden temporary name.
  UniqueFd fd(::openat(dir_fd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  std::string temp_name;
  if (!fd) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw_errno(errno);
    TemporaryFile t = create_unique_file(dir, "." + name_for(1) + ".part-");
    fd = std::move(t.fd);
    temp_name = t.path.filename();
  }
  auto drop_temp = [&] {
    if (!temp_name.empty()) ::unlinkat(dir_fd.get(), temp_name.c_str(), 0);
  };
  try {
    write_all(fd.get(), contents);
    sync_file(fd.get());
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (unsigned n = 1;; ++n) {
      std::string name = name_for(n);
      // linkat never replaces an entry and never follows one at the new name.
      int rc = temp_name.empty() ? ::linkat(AT_FDCWD, self.c_str(), dir_fd.get(), name.c_str(), AT_SYMLINK_FOLLOW)
                                 : ::linkat(dir_fd.get(), temp_name.c_str(), dir_fd.get(), name.c_str(), 0);
      if (rc == 0) {
        drop_temp();
        ::fsync(dir_fd.get());
        return name;
      }
      if (errno != EEXIST || n >= max_names) throw_errno(errno);
    }
  } catch (...) {
    drop_temp();
    throw;
  }
}

}  // namespace tarsel
