#pragma once
// One running instance per data folder, so that two never write the same
// console history and launcher records. A second start on the same session
// bus never gets this far: GApplication hands its activation to the first,
// which brings its window forward. A start from another session, or without
// a session bus, finds the lock in the data folder held, says that the
// program is already running and ends. The system releases the lock with
// the process that held it, however that ended.
#include <filesystem>
#include <optional>

namespace tarsel {

inline constexpr const char* kInstanceLockName = "instance.lock";
inline constexpr int kAlreadyRunningStatus = 1;
inline constexpr const char* kAlreadyRunningMessage = "Tarsel Installer is already running.";

// Takes the lock in the data folder (made when missing) for the rest of the
// process; ends the process with kAlreadyRunningStatus when another instance
// holds it. Without a data folder, or when the lock cannot be made, the
// program runs on and says why on stderr.
void claim_single_instance(const std::optional<std::filesystem::path>& data_dir);

}  // namespace tarsel
