#pragma once
// Shared pieces of the provisioning commands.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/blocking_pool.h"
#include "core/command_error.h"
#include "core/json.h"
#include "device/adb/adb_error.h"

namespace tarsel {

// Runs `fn` as one blocking job and answers its JSON. An adb failure or a
// CommandError inside the job answers its text; a job that throws anything
// else answers the runtime's join-error text.
template <typename F>
Json run_tv_job(F fn) {
  return run_blocking([fn = std::move(fn)]() mutable -> Json {
    try {
      return fn();
    } catch (const AdbFailure& f) {
      throw CommandError(f.text());
    }
  });
}

// The checks of a provisioning job's APK before any TV is touched: the
// canonical path must be a final cache entry ("<64 hex>.apk") inside the
// canonical cache folder. Returns the canonical path; throws CommandError
// ("apk missing", the cache folder's I/O text, "apk outside the verified cache").
std::filesystem::path check_cached_apk_path(const std::filesystem::path& apk, const std::filesystem::path& cache_dir);

// "<64 lower-case hex digits>.apk"
bool is_final_cache_name(const std::string& file_name);

}  // namespace tarsel
