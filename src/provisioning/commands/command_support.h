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

}  // namespace tarsel
