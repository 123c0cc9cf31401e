#pragma once
// Test harness around the simulated TVs (simtv.py), the fake adb
// (fake_adb.py) and a private adb server per fixture.
//
//   AdbServerEnv adb;                       // own HOME + ANDROID_ADB_SERVER_PORT, start-server
//   std::string host = unique_loopback_host();
//   SimFleet fleet({{"tvs", {{{"address", host + ":5555"}, {"auth", "reject"}}}}});
//   auto backend = make_adb_exe(system_adb());
//   backend->adb_connect(host, 5555);       // -> Unauthorized
//   fleet.accept(host + ":5555");
//   EXPECT_EQ(fleet.log(host + ":5555"), ...);
//
// The process environment is changed (HOME, ANDROID_ADB_SERVER_PORT) because
// the backend inherits it unchanged, as in the product; gtest runs each
// discovered test in its own process, so nothing leaks between tests.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"

namespace tarsel::testing {

// /usr/bin/adb (Debian's adb 29).
std::filesystem::path system_adb();
std::filesystem::path simtv_script();
std::filesystem::path fake_adb_script();

// A random 127.a.b.c (never 127.0.0.x) whose port 5555 is free.
std::string unique_loopback_host();
// A free TCP port on 127.0.0.1.
std::uint16_t free_loopback_port();

// Runs `program args...` directly and returns stdout + stderr.
std::string run_capture(const std::filesystem::path& program, const std::vector<std::string>& args,
                        int* status = nullptr);

class AdbServerEnv {
 public:
  AdbServerEnv();
  ~AdbServerEnv();
  AdbServerEnv(const AdbServerEnv&) = delete;
  AdbServerEnv& operator=(const AdbServerEnv&) = delete;
  // Runs the system adb with the private server.
  std::string adb(const std::vector<std::string>& args, int* status = nullptr) const;
  std::uint16_t port() const { return port_; }
  const std::filesystem::path& home() const { return home_; }

 private:
  std::filesystem::path home_;
  std::uint16_t port_;
};

class SimFleet {
 public:
  // `config` is a fleet file ({"tvs": [...]}, see simtv.py).
  explicit SimFleet(const Json& config);
  ~SimFleet();
  SimFleet(const SimFleet&) = delete;
  SimFleet& operator=(const SimFleet&) = delete;

  Json control(const Json& request);
  void accept(const std::string& tv);
  void set(const std::string& tv, const std::string& key, const Json& value);
  Json model(const std::string& tv);
  std::vector<std::string> log(const std::string& tv);
  std::vector<std::string> unexpected(const std::string& tv);
  Json installs(const std::string& tv);
  void stop(const std::string& tv);
  void start(const std::string& tv);

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::uint16_t control_port_ = 0;
};

// A fake adb in its own folder: `path()` is the executable, `scenario()`
// writes scenario.json, `calls()` reads what it was called with.
class FakeAdb {
 public:
  FakeAdb();
  ~FakeAdb();
  const std::filesystem::path& path() const { return exe_; }
  const std::filesystem::path& dir() const { return dir_; }
  void scenario(const Json& s);
  std::vector<Json> calls() const;

 private:
  std::filesystem::path dir_, exe_;
};

}  // namespace tarsel::testing
