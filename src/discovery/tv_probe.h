#pragma once
// Asks adb what stands behind an address that accepted on port 5555: connect
// (the TV then stays connected), read its properties, run the precheck.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/adb/adb_backend.h"
#include "discovery/candidates.h"

namespace tarsel {

inline constexpr std::size_t kProbesAtATime = 4;
inline constexpr std::uint16_t kAdbProbePort = 5555;

// adb lists a freshly connected TV as offline until its handshake is done;
// the probe re-reads the device list for a while before it takes that state.
struct ProbeSettle {
  std::chrono::milliseconds wait{3000};
  std::chrono::milliseconds poll{200};
};

// Blocking. Every adb failure ends in a probe outcome; nothing is thrown
// for them.
SurveyCandidate probe_tv_adb(const std::string& address, AdbBackend& adb, const ProbeSettle& settle = {});

// One probe per address, at most `at_a_time` working at once, each on the
// blocking pool. Without a backend every address gets outcome `unknown` and
// no adb runs. A probe whose work breaks down gives no candidate; the
// others keep their address order.
std::vector<SurveyCandidate> probe_tvs(const std::vector<std::string>& addresses,
                                       const std::shared_ptr<AdbBackend>& adb, std::size_t at_a_time = kProbesAtATime);

}  // namespace tarsel
