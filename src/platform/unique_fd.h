#pragma once
// Owns one open file descriptor and closes it when it goes.
#include <utility>

namespace tarsel {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }
  // Closes what it owned and owns `fd` instead.
  void reset(int fd) {
    if (fd != fd_) reset();
    fd_ = fd;
  }
  // Closes now; the result of close(2) (0 when nothing was open).
  int reset();

 private:
  int fd_ = -1;
};

}  // namespace tarsel
