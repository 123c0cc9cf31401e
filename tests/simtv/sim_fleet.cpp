#include "simtv/sim_fleet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tarsel::testing {

namespace fs = std::filesystem;

namespace {

fs::path make_temp_dir(const char* tag) {
  std::string tmpl = (fs::temp_directory_path() / (std::string("tarsel-") + tag + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

pid_t spawn(const fs::path& program, const std::vector<std::string>& args, int out_fd) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    posix_spawn_file_actions_adddup2(&fa, out_fd, 2);
  }
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  std::string p = program.string();
  std::vector<std::string> owned(args);
  std::vector<char*> argv{p.data()};
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, p.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + p);
  return pid;
}

bool port_free(const std::string& host, std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

fs::path system_adb() { return "/usr/bin/adb"; }
fs::path simtv_script() { return fs::path(TARSEL_SIMTV_DIR) / "simtv.py"; }
fs::path fake_adb_script() { return fs::path(TARSEL_SIMTV_DIR) / "fake_adb.py"; }

std::string unique_loopback_host() {
  std::random_device rd;
  std::mt19937 gen(rd() ^ static_cast<unsigned>(::getpid()));
  std::uniform_int_distribution<int> d(1, 254);
  for (;;) {
    std::string host = "127." + std::to_string(d(gen)) + "." + std::to_string(d(gen)) + "." + std::to_string(d(gen));
    if (port_free(host, 5555)) return host;
  }
}

std::uint16_t free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return 0;  // what the unbound socket would have named
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

std::string run_capture(const fs::path& program, const std::vector<std::string>& args, int* status) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_t pid = spawn(program, args, p[1]);
  ::close(p[1]);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(p[0], buf, sizeof buf);
    if (n > 0)
      out.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  ::close(p[0]);
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (status) *status = st;
  return out;
}

AdbServerEnv::AdbServerEnv() : home_(make_temp_dir("adbhome")), port_(free_loopback_port()) {
  ::setenv("HOME", home_.c_str(), 1);
  ::setenv("ANDROID_ADB_SERVER_PORT", std::to_string(port_).c_str(), 1);
  adb({"start-server"});
}

AdbServerEnv::~AdbServerEnv() {
  // A destructor must not throw: a server that cannot be stopped is left to
  // exit with its idle timeout.
  try {
    adb({"kill-server"});
  } catch (...) {
  }
  std::error_code ec;
  fs::remove_all(home_, ec);
}

std::string AdbServerEnv::adb(const std::vector<std::string>& args, int* status) const {
  return run_capture(system_adb(), args, status);
}

SimFleet::SimFleet(const Json& config) : dir_(make_temp_dir("simtv")) {
  {
    std::ofstream f(dir_ / "fleet.json");
    f << config.dump();
  }
  pid_ = spawn("/usr/bin/python3",
               {simtv_script().string(), "--config", (dir_ / "fleet.json").string(), "--ready-file",
                (dir_ / "ready.json").string()},
               -1);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!fs::exists(dir_ / "ready.json")) {
    int st;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("simtv.py exited before it was ready");
    }
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("simtv.py not ready");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream f(dir_ / "ready.json");
  control_port_ = Json::parse(f)["control_port"].get<std::uint16_t>();
}

SimFleet::~SimFleet() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int st;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

Json SimFleet::control(const Json& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(control_port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    throw std::runtime_error("simtv control channel refused");
  }
  std::string line = request.dump() + "\n";
  ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  std::string reply;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') reply += c;
  ::close(fd);
  Json j = Json::parse(reply);
  if (!j.value("ok", false)) throw std::runtime_error("simtv control: " + reply);
  return j;
}

void SimFleet::accept(const std::string& tv) { control({{"op", "accept"}, {"tv", tv}}); }
void SimFleet::set(const std::string& tv, const std::string& key, const Json& value) {
  control({{"op", "set"}, {"tv", tv}, {"key", key}, {"value", value}});
}
Json SimFleet::model(const std::string& tv) { return control({{"op", "get"}, {"tv", tv}})["model"]; }
std::vector<std::string> SimFleet::log(const std::string& tv) {
  return control({{"op", "log"}, {"tv", tv}})["log"].get<std::vector<std::string>>();
}
std::vector<std::string> SimFleet::unexpected(const std::string& tv) {
  return control({{"op", "unexpected"}, {"tv", tv}})["unexpected"].get<std::vector<std::string>>();
}
Json SimFleet::installs(const std::string& tv) { return control({{"op", "installs"}, {"tv", tv}})["installs"]; }
void SimFleet::stop(const std::string& tv) { control({{"op", "stop"}, {"tv", tv}}); }
void SimFleet::start(const std::string& tv) { control({{"op", "start"}, {"tv", tv}}); }

FakeAdb::FakeAdb() : dir_(make_temp_dir("fakeadb")), exe_(dir_ / "adb") {
  fs::copy_file(fake_adb_script(), exe_);
  fs::permissions(exe_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  scenario(Json::object());
}

FakeAdb::~FakeAdb() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void FakeAdb::scenario(const Json& s) {
  std::ofstream f(dir_ / "scenario.json.tmp");
  f << s.dump();
  f.close();
  fs::rename(dir_ / "scenario.json.tmp", dir_ / "scenario.json");
  std::error_code ec;
  fs::remove(dir_ / "counter", ec);
}

std::vector<Json> FakeAdb::calls() const {
  std::vector<Json> out;
  std::ifstream f(dir_ / "calls.jsonl");
  std::string line;
  while (std::getline(f, line))
    if (!line.empty()) out.push_back(Json::parse(line));
  return out;
}

}  // namespace tarsel::testing
