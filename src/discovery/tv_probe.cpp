#include "discovery/tv_probe.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/blocking_pool.h"
#include "provisioning/launcher/launcher_app.h"
#include "provisioning/pipeline/precheck.h"

namespace tarsel {

namespace {

bool is_unauthorized(const AdbFailure& f) { return f.error().kind == AdbError::Kind::Unauthorized; }

// The entry once it has left the offline state of a connection still
// being set up, or as it was when the wait ran out or the list failed.
DeviceEntry settled(AdbBackend& adb, DeviceEntry entry, const ProbeSettle& settle) {
  const auto deadline = std::chrono::steady_clock::now() + settle.wait;
  while (entry.state == DeviceState::offline && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(settle.poll);
    std::vector<DeviceEntry> list;
    try {
      list = adb.adb_devices();
    } catch (const AdbFailure&) {
      break;
    }
    auto it = std::find_if(list.begin(), list.end(), [&](const DeviceEntry& e) { return e.serial == entry.serial; });
    if (it == list.end()) break;
    entry = *it;
  }
  return entry;
}

}  // namespace

SurveyCandidate probe_tv_adb(const std::string& address, AdbBackend& adb, const ProbeSettle& settle) {
  SurveyCandidate c;
  c.ip = address;
  c.probed = true;

  DeviceEntry entry;
  try {
    entry = adb.adb_connect(address, kAdbProbePort);
  } catch (const AdbFailure& f) {
    c.probe_outcome = is_unauthorized(f) ? DeviceState::unauthorized : DeviceState::offline;
    return c;
  }
  entry = settled(adb, std::move(entry), settle);
  c.probe_outcome = entry.state;
  c.model = entry.model;
  if (entry.state != DeviceState::device) return c;

  try {
    auto props = adb.adb_device_props(entry.serial);
    if (!props.model.empty()) c.model = props.model;
    if (!props.manufacturer.empty()) c.brand = props.manufacturer;
    if (!props.android_version.empty()) c.android_version = props.android_version;
  } catch (const AdbFailure& f) {
    if (is_unauthorized(f)) {
      c.probe_outcome = DeviceState::unauthorized;
      return c;
    }
  }

  try {
    c.precheck = precheck_device(adb, entry.serial, command_report_noop);
  } catch (const AdbFailure& f) {
    if (is_unauthorized(f)) c.probe_outcome = DeviceState::unauthorized;
  }
  return c;
}

std::vector<SurveyCandidate> probe_tvs(const std::vector<std::string>& addresses,
                                       const std::shared_ptr<AdbBackend>& adb, std::size_t at_a_time) {
  std::vector<std::optional<SurveyCandidate>> found(addresses.size());
  if (!adb) {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      SurveyCandidate c;
      c.ip = addresses[i];
      c.probed = true;
      c.probe_outcome = DeviceState::unknown;
      found[i] = std::move(c);
    }
  } else if (!addresses.empty()) {
    // Concurrent adb clients that find no adb server each try to start one
    // and all but one fail; one device-list run first brings it up alone.
    try {
      (void)run_blocking([adb] { return adb->adb_devices(); });
    } catch (...) {
      // A failing list is no reason not to try the probes.
    }
    // A fixed set of workers takes the addresses in order: the next probe
    // starts only when one of the running ones has finished all its work.
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    std::size_t workers = std::min(std::max<std::size_t>(at_a_time, 1), addresses.size());
    std::vector<JoinHandle<std::vector<std::pair<std::size_t, SurveyCandidate>>>> handles;
    for (std::size_t w = 0; w < workers; ++w) {
      handles.push_back(blocking_pool_spawn([next, adb, addresses] {
        std::vector<std::pair<std::size_t, SurveyCandidate>> mine;
        for (std::size_t i; (i = next->fetch_add(1)) < addresses.size();) {
          try {
            mine.emplace_back(i, probe_tv_adb(addresses[i], *adb));
          } catch (...) {
            // This probe broke down: its address gets no candidate.
          }
        }
        return mine;
      }));
    }
    for (auto& h : handles) {
      try {
        for (auto& [i, c] : h.get()) found[i] = std::move(c);
      } catch (const JoinError&) {
      }
    }
  }
  std::vector<SurveyCandidate> out;
  for (auto& c : found) {
    if (c) out.push_back(std::move(*c));
  }
  return out;
}

}  // namespace tarsel
