// One child run: posix_spawn into a process group of its own, a single
// poll() loop over the child's pidfd and both pipes, SIGKILL to the group
// at the deadline, past an output bound and on every other way out.
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string_view>

#include "platform/unique_fd.h"

extern char** environ;

namespace tarsel {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = ChildFailure::Kind;

[[noreturn]] void fail(Kind kind, int os_error = 0) {
  ChildFailure f;
  f.kind = kind;
  f.os_error = os_error;
  throw f;
}

// Writing stdin to a child that already exited must give EPIPE, not end the
// process. A disposition the program already chose (the desktop shell
// installs its own) is left in place.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
  });
}

struct Pipe {
  UniqueFd read, write;
  bool open() {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return false;
    read.reset(p[0]);
    write.reset(p[1]);
    return true;
  }
};

// The child leads its group (pgid == pid), and its zombie keeps that id
// reserved until it is reaped, so the group is killed before the reap.
void kill_group(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// One readable end feeding a bounded buffer until EOF or a read error.
struct Stream {
  UniqueFd fd;
  std::string buf;
  std::size_t limit = 0;
  const char* name = "";
  bool eof = false;
  bool over = false;  // more than `limit` bytes arrived

  void drain() {
    char chunk[65536];
    for (;;) {
      ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
      if (n > 0) {
        buf.append(chunk, static_cast<std::size_t>(n));
        if (buf.size() > limit) {
          over = true;
          return;
        }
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

// Polls the streams (and the pidfd when valid) once, up to `ms`; drains
// what is readable. True when the pidfd was readable.
bool poll_once(int pidfd, Stream* a, Stream* b, int ms) {
  pollfd fds[3];
  int n = 0, pid_slot = -1, a_slot = -1, b_slot = -1;
  if (pidfd >= 0) fds[pid_slot = n++] = {pidfd, POLLIN, 0};
  if (a && !a->eof) fds[a_slot = n++] = {a->fd.get(), POLLIN, 0};
  if (b && !b->eof) fds[b_slot = n++] = {b->fd.get(), POLLIN, 0};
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

// Ends the run when a stream passed its bound.
void check_limits(pid_t pid, const Stream& out, const Stream& err) {
  for (const Stream* s : {&out, &err}) {
    if (!s->over) continue;
    kill_group(pid);
    reap(pid);
    ChildFailure f;
    f.kind = Kind::output_limit;
    f.stream = s->name;
    f.limit = s->limit;
    throw f;
  }
}

// Has the child ended? Leaves it unreaped (WNOWAIT) so its id stays its own.
bool ended(pid_t pid, int& error) {
  siginfo_t info{};
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
    if (errno == EINTR) continue;
    error = errno;
    return false;
  }
}

pid_t spawn(const ChildRequest& req, int stdin_fd, int stdout_fd, int stderr_fd) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, stdin_fd, 0);
  posix_spawn_file_actions_adddup2(&fa, stdout_fd, 1);
  posix_spawn_file_actions_adddup2(&fa, stderr_fd, 2);
  // Descriptors opened elsewhere in the process without O_CLOEXEC must not
  // leak into the child (or into a server it forks).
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
  posix_spawnattr_setpgroup(&attr, 0);  // a group of its own, led by the child
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::string path = req.program.string();
  std::vector<std::string> owned(req.args);
  std::vector<char*> argv;
  argv.push_back(path.data());
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) fail(Kind::start, rc);
  return pid;
}

}  // namespace

ChildOutput run_child(const ChildRequest& req) {
  ignore_sigpipe_once();
  const auto deadline = Clock::now() + req.timeout;

  Pipe out, err, in;
  UniqueFd devnull;
  if (!out.open() || !err.open()) fail(Kind::start, errno);
  if (req.stdin_data) {
    if (!in.open()) fail(Kind::start, errno);
  } else {
    devnull.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!devnull) fail(Kind::start, errno);
  }

  const pid_t pid = spawn(req, req.stdin_data ? in.read.get() : devnull.get(), out.write.get(), err.write.get());
  out.write.reset();
  err.write.reset();
  in.read.reset();
  devnull.reset();

  if (req.stdin_data) {
    std::string_view data = *req.stdin_data;
    while (!data.empty()) {
      ssize_t n = ::write(in.write.get(), data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int e = errno;
        kill_group(pid);
        reap(pid);
        fail(Kind::stdin_write, e);
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    in.write.reset();
  }

  Stream so{UniqueFd(out.read.release()), {}, req.stdout_limit, "stdout"};
  Stream se{UniqueFd(err.read.release()), {}, req.stderr_limit, "stderr"};
  ::fcntl(so.fd.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(se.fd.get(), F_SETFL, O_NONBLOCK);

  // The child's exit makes its pidfd readable; without pidfds (old
  // kernels) check every 25 ms.
  UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  const int cap_ms = pidfd ? -1 : 25;

  for (;;) {
    bool pid_ready = poll_once(pidfd.get(), &so, &se, poll_ms_until(deadline, cap_ms));
    check_limits(pid, so, se);
    if (pid_ready || !pidfd || Clock::now() >= deadline) {
      int error = 0;
      if (ended(pid, error)) break;
      if (error != 0) {
        kill_group(pid);
        reap(pid);
        fail(Kind::wait, error);
      }
    }
    if (Clock::now() >= deadline) {
      kill_group(pid);
      reap(pid);
      fail(Kind::deadline);
    }
  }

  // The child ended; a background process it left may still hold a pipe.
  auto window = Clock::now() + req.pipe_grace;
  while (!so.eof && Clock::now() < window) {
    poll_once(-1, &so, &se, poll_ms_until(window, -1));
    check_limits(pid, so, se);
  }
  if (!so.eof) so.buf.clear();
  window = Clock::now() + req.pipe_grace;
  while (!se.eof && Clock::now() < window) {
    poll_once(-1, &se, nullptr, poll_ms_until(window, -1));
    check_limits(pid, so, se);
  }
  if (!se.eof) se.buf.clear();

  // Whatever the child left in its group goes with it.
  kill_group(pid);
  const int status = reap(pid);
  ChildOutput result{std::move(so.buf), std::move(se.buf), std::nullopt};
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace tarsel
