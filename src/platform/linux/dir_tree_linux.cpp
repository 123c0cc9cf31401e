// Removing a folder tree by descriptor, so no path component can be swapped
// for a link mid-walk.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/dir_tree.h"

namespace tarsel {

namespace {

std::error_code errno_code(int e) { return std::error_code(e, std::generic_category()); }

// Empties the directory open as `dirfd` (consumed), walking by descriptor so
// no path component can be swapped for a link mid-walk.
std::error_code empty_dir(int dirfd) {
  DIR* dir = fdopendir(dirfd);
  if (!dir) {
    int e = errno;
    close(dirfd);
    return errno_code(e);
  }
  std::error_code result;
  for (;;) {
    errno = 0;
    struct dirent* ent = readdir(dir);
    if (!ent) {
      if (errno) result = errno_code(errno);
      break;
    }
    std::string_view name = ent->d_name;
    if (name == "." || name == "..") continue;
    bool maybe_dir = ent->d_type == DT_DIR || ent->d_type == DT_UNKNOWN;
    if (maybe_dir) {
      int sub = openat(dirfd, ent->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        if (auto ec = empty_dir(sub)) {
          result = ec;
          break;
        }
        if (unlinkat(dirfd, ent->d_name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
          result = errno_code(errno);
          break;
        }
        continue;
      }
      if (errno == ENOENT) continue;
      if (errno != ENOTDIR && errno != ELOOP) {
        result = errno_code(errno);
        break;
      }
    }
    if (unlinkat(dirfd, ent->d_name, 0) != 0 && errno != ENOENT) {
      result = errno_code(errno);
      break;
    }
  }
  closedir(dir);
  return result;
}

}  // namespace

std::error_code remove_dir_tree_if_present(const std::filesystem::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::error_code() : errno_code(errno);
  if (S_ISLNK(st.st_mode)) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return errno_code(errno);
    return {};
  }
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::error_code() : errno_code(errno);
  if (auto ec = empty_dir(fd)) return ec;
  if (rmdir(path.c_str()) != 0 && errno != ENOENT) return errno_code(errno);
  return {};
}

}  // namespace tarsel
