// One adb run: posix_spawn with an argument vector, a single poll() loop over
// the child's pidfd and both pipes, and SIGKILL at the deadline.
#include "device/adb/adb_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/utf8_text.h"

extern char** environ;

namespace tarsel {

namespace {

using Clock = std::chrono::steady_clock;

// Writing a pairing code to an adb that already exited must give EPIPE,
// not end the process. A disposition the program already chose (the
// desktop shell installs its own) is left in place.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
  });
}

std::string os_text(int err) { return std::strerror(err); }

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct Pipe {
  Fd read, write;
  bool open() {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return false;
    read.fd = p[0];
    write.fd = p[1];
    return true;
  }
};

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int st;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
}

// One readable end feeding a buffer until EOF or a read error.
struct Stream {
  Fd fd;
  std::string buf;
  bool eof = false;
  void drain() {
    char chunk[65536];
    for (;;) {
      ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
      if (n > 0) {
        buf.append(chunk, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof chunk) return;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // EOF, or a read error: the stream keeps what it has.
      eof = true;
      fd.reset();
      return;
    }
  }
};

int poll_ms_until(Clock::time_point deadline, int cap_ms) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left < 0) left = 0;
  if (cap_ms >= 0 && left > cap_ms) left = cap_ms;
  return static_cast<int>(left);
}

// Polls `streams` (and the pidfd when >= 0) once, up to `ms`; drains what is
// readable. Returns true when the pidfd was readable.
bool poll_once(int pidfd, Stream* a, Stream* b, int ms) {
  pollfd fds[3];
  int n = 0, pid_slot = -1, a_slot = -1, b_slot = -1;
  if (pidfd >= 0) fds[pid_slot = n++] = {pidfd, POLLIN, 0};
  if (a && !a->eof) fds[a_slot = n++] = {a->fd.fd, POLLIN, 0};
  if (b && !b->eof) fds[b_slot = n++] = {b->fd.fd, POLLIN, 0};
  if (n == 0) {
    if (ms > 0) ::poll(nullptr, 0, ms);
    return false;
  }
  int r = ::poll(fds, static_cast<nfds_t>(n), ms);
  if (r <= 0) return false;
  if (a_slot >= 0 && fds[a_slot].revents) a->drain();
  if (b_slot >= 0 && fds[b_slot].revents) b->drain();
  return pid_slot >= 0 && fds[pid_slot].revents != 0;
}

}  // namespace

bool AdbOutput::exited_zero() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

AdbOutput run_adb_with_timeout(const std::filesystem::path& adb, const std::vector<std::string>& args,
                               std::chrono::nanoseconds timeout, const std::string& label,
                               const AdbRunOptions& options) {
  ignore_sigpipe_once();
  const auto deadline = Clock::now() + timeout;

  Pipe out, err, in;
  Fd devnull;
  if (!out.open() || !err.open()) throw_adb(AdbError::not_available(os_text(errno)));
  if (options.stdin_data) {
    if (!in.open()) throw_adb(AdbError::not_available(os_text(errno)));
  } else {
    devnull.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devnull.fd < 0) throw_adb(AdbError::not_available(os_text(errno)));
  }

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, options.stdin_data ? in.read.fd : devnull.fd, 0);
  posix_spawn_file_actions_adddup2(&fa, out.write.fd, 1);
  posix_spawn_file_actions_adddup2(&fa, err.write.fd, 2);
  // Descriptors opened elsewhere in the process without O_CLOEXEC must not
  // leak into adb (or into the adb server it forks).
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string path = adb.string();
  std::vector<char*> argv;
  argv.push_back(path.data());
  std::vector<std::string> owned(args);
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw_adb(AdbError::not_available(os_text(rc)));

  out.write.reset();
  err.write.reset();
  in.read.reset();
  devnull.reset();

  if (options.stdin_data) {
    std::string_view data = *options.stdin_data;
    while (!data.empty()) {
      ssize_t n = ::write(in.write.fd, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int e = errno;
        kill_and_reap(pid);
        throw_adb(AdbError::from_errno(e));
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    in.write.reset();
  }

  Stream so, se;
  so.fd.fd = std::exchange(out.read.fd, -1);
  se.fd.fd = std::exchange(err.read.fd, -1);
  ::fcntl(so.fd.fd, F_SETFL, O_NONBLOCK);
  ::fcntl(se.fd.fd, F_SETFL, O_NONBLOCK);

  // The child's exit makes its pidfd readable; without pidfds (old
  // kernels) fall back to checking every 25 ms.
  Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  const int cap_ms = pidfd.fd >= 0 ? -1 : 25;

  int status = 0;
  for (;;) {
    bool pid_ready = poll_once(pidfd.fd, &so, &se, poll_ms_until(deadline, cap_ms));
    if (pid_ready || pidfd.fd < 0 || Clock::now() >= deadline) {
      pid_t w = ::waitpid(pid, &status, WNOHANG);
      if (w == pid) break;
      if (w < 0 && errno != EINTR) {
        int e = errno;
        kill_and_reap(pid);
        throw_adb(AdbError::not_available(os_text(e)));
      }
    }
    if (Clock::now() >= deadline) {
      kill_and_reap(pid);
      throw_adb(AdbError::timeout(label, static_cast<std::uint64_t>(
                                             std::chrono::duration_cast<std::chrono::seconds>(timeout).count())));
    }
  }

  // The child ended; a background process it left may still hold a pipe.
  auto window = Clock::now() + options.pipe_grace;
  while (!so.eof && Clock::now() < window) poll_once(-1, &so, &se, poll_ms_until(window, -1));
  if (!so.eof) so.buf.clear();
  window = Clock::now() + options.pipe_grace;
  while (!se.eof && Clock::now() < window) poll_once(-1, &se, nullptr, poll_ms_until(window, -1));
  if (!se.eof) se.buf.clear();

  return AdbOutput{std::move(so.buf), std::move(se.buf), status};
}

std::string run_adb_text(const std::filesystem::path& adb, const std::vector<std::string>& args,
                         std::chrono::nanoseconds timeout, const std::string& label, const std::string& serial) {
  AdbOutput out = run_adb_with_timeout(adb, args, timeout, label);
  throw_adb_if(adb_server_failure(out.stderr_bytes));
  std::string text = utf8_lossy(out.stdout_bytes);
  text += utf8_lossy(strip_adb_status_lines(out.stderr_bytes));
  return value_or_throw_adb(classify_adb_output(std::move(text), serial));
}

}  // namespace tarsel
