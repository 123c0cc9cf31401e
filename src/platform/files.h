#pragma once
// The file-system steps the backend's writers share: a lock that holds
// across processes, a temporary file nobody else can have opened, and a new
// file that never replaces or follows what is already there. Failures throw
// std::system_error carrying the errno.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace tarsel {

// An exclusive flock(2) on the lock file at `path` (created when missing),
// held until destruction; blocks while another process, or another holder in
// this process, has it. With `remove_when_released` the lock file is deleted
// on release; a waiter that had opened the deleted file notices and locks the
// path afresh, so the lock stays exclusive.
class FileLock {
 public:
  FileLock(std::filesystem::path path, bool remove_when_released);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The lock at once, or nothing while another holder has it. The file
  // stays when released. A holder that ended, however it ended, holds
  // nothing: the system releases its lock with it.
  static std::unique_ptr<FileLock> try_lock(std::filesystem::path path);

 private:
  FileLock(std::filesystem::path path, UniqueFd fd) : path_(std::move(path)), remove_(false), fd_(std::move(fd)) {}

  std::filesystem::path path_;
  bool remove_;
  UniqueFd fd_;
};

// A file created exclusively in `dir` under `prefix` + six random characters
// (never through a symbolic link), open for writing, mode 0666 less the
// umask.
struct TemporaryFile {
  UniqueFd fd;
  std::filesystem::path path;
};
TemporaryFile create_unique_file(const std::filesystem::path& dir, std::string_view prefix);

// Deletes every entry of `dir` whose name begins with `prefix` (leftovers of
// a writer that died); failures are ignored.
void remove_files_starting_with(const std::filesystem::path& dir, std::string_view prefix);

// Writes all of `bytes`, retrying interrupted and short writes.
void write_all(int fd, std::string_view bytes);

// Writes `contents` into a new file in `dir`, flushed to disk, and only then
// gives it the first free name among name_for(1), name_for(2), ...
// (at most `max_names` tries). An existing entry of that name, a symbolic
// link included, is never replaced or followed. Returns the name given. On
// any failure no file of this call remains.
std::string write_new_file(const std::filesystem::path& dir, std::string_view contents,
                           const std::function<std::string(unsigned)>& name_for, unsigned max_names);

}  // namespace tarsel
