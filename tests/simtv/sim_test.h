#pragma once
// What the tests that drive adb share: timing, the error an operation
// throws, and a fixture with a private adb server and a fleet of simulated
// TVs built one TV at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "device/adb/adb_error.h"
#include "simtv/sim_fleet.h"

namespace tarsel::testing {

using Clock = std::chrono::steady_clock;

inline double secs_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The error an operation throws, or nullopt when it succeeded.
template <typename F>
std::optional<AdbError> failure_of(F&& f) {
  try {
    f();
  } catch (const AdbFailure& e) {
    return e.error();
  }
  return std::nullopt;
}

class SimTvFixture : public ::testing::Test {
 protected:
  // One TV per loopback host; `cfg` adds to {"address": host:port} ("port"
  // picks the port, 5555 unless given). Returns the host.
  std::string tv(Json cfg = Json::object()) {
    // A host is free until the fleet starts, so one already given to
    // this fleet is drawn again (300 draws meet twice about once in 400).
    std::string host;
    do host = unique_loopback_host();
    while (!hosts_.insert(host).second);
    cfg["address"] = host + ":" + std::to_string(cfg.value("port", 5555));
    cfg.erase("port");
    tvs_.push_back(cfg);
    return host;
  }
  void start() { fleet_ = std::make_unique<SimFleet>(Json{{"tvs", tvs_}}); }

  AdbServerEnv env_;
  Json tvs_ = Json::array();
  std::set<std::string> hosts_;
  std::unique_ptr<SimFleet> fleet_;
};

}  // namespace tarsel::testing
