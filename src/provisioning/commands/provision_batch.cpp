#include <array>
#include <limits>

#include "core/args.h"
#include "core/os_error.h"
#include "device/downloads/apk_cache.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/pipeline/batch_runner.h"
#include "provisioning/pipeline/pipeline.h"
#include "provisioning/pipeline/provision_events.h"

namespace tarsel::commands {
namespace {

constexpr std::string_view kJobName = "struct ProvisionJob";

// Decoding one job; a failure is the reason of the "jobs" argument error.
struct JobDecodeError {
  std::string reason;
};

std::string read_string(const Json& v) {
  if (!v.is_string()) throw JobDecodeError{invalid_type(v, "a string")};
  return v.get<std::string>();
}

std::optional<std::string> read_opt_string(const Json* v) {
  if (!v || v->is_null()) return std::nullopt;
  return read_string(*v);
}

std::optional<std::uint64_t> read_opt_u64(const Json* v) {
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    if (v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
    throw JobDecodeError{invalid_value(*v, "u64")};
  }
  throw JobDecodeError{invalid_type(*v, "u64")};
}

ProvisionJob decode_job(const Json& v) {
  // The fields in declaration order; the array form lists them positionally.
  static constexpr auto kFields = std::to_array<std::string_view>(
      {"serial", "roomId", "roomNumber", "apkPath", "activationCode", "installId", "apkVersionCode"});
  constexpr std::size_t kRequired = 4;  // the first four
  std::array<const Json*, kFields.size()> field{};
  if (v.is_object()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      auto it = v.find(std::string(kFields[i]));
      if (it != v.end()) field[i] = &*it;
      if (i < kRequired && !field[i]) throw JobDecodeError{"missing field `" + std::string(kFields[i]) + "`"};
    }
  } else if (v.is_array()) {
    if (v.size() != kFields.size())
      throw JobDecodeError{"invalid length " + std::to_string(v.size()) + ", expected " + std::string(kJobName) +
                           " with " + std::to_string(kFields.size()) + " elements"};
    for (std::size_t i = 0; i < kFields.size(); ++i) field[i] = &v[i];
  } else {
    throw JobDecodeError{invalid_type(v, kJobName)};
  }
  ProvisionJob job;
  job.serial = read_string(*field[0]);
  job.room_id = read_string(*field[1]);
  job.room_number = read_string(*field[2]);
  job.apk_path = read_string(*field[3]);
  job.activation_code = read_opt_string(field[4]);
  job.install_id = read_opt_string(field[5]);
  job.apk_version_code = read_opt_u64(field[6]);
  return job;
}

std::vector<ProvisionJob> read_jobs(const CommandContext& ctx) {
  const Json& v = command_arg_lookup(ctx, "jobs");
  if (!v.is_array()) throw_invalid_arg(ctx, "jobs", invalid_type(v, "a sequence"));
  std::vector<ProvisionJob> jobs;
  try {
    for (const auto& item : v) jobs.push_back(decode_job(item));
  } catch (const JobDecodeError& e) {
    throw_invalid_arg(ctx, "jobs", e.reason);
  }
  return jobs;
}

}  // namespace

Json provision_batch(CommandContext& ctx) {
  std::vector<ProvisionJob> jobs = read_jobs(ctx);
  std::uint64_t concurrency = command_arg_usize(ctx, "concurrency");
  auto adb = app_state_adb(ctx.state());
  const std::filesystem::path cache = apk_cache_dir(ctx.folders());
  // Every job is examined before any TV is touched; the pipeline installs
  // the canonical file that passed the check. No digest is known here, so
  // only a finished download counts; a cache folder that cannot be made
  // canonical is answered in the system's words.
  for (auto& job : jobs) {
    auto checked = cached_apk_path(job.apk_path, cache, CacheEntry::final_download);
    if (!checked) {
      const std::error_code& ec = checked.error().cache_error;
      throw CommandError(ec ? os_error_text(ec.value()) : checked.reason());
    }
    job.apk_path = checked.value().string();
  }

  AppHandle app = ctx.app();
  static const std::vector<StepId> kAllSteps = {StepId::props, StepId::precheck, StepId::install, StepId::device_owner,
                                                StepId::grant, StepId::launch,   StepId::verify};
  auto shared_jobs = std::make_shared<const std::vector<ProvisionJob>>(std::move(jobs));
  std::function<ProvisionResult(std::size_t)> work = [adb, app, shared_jobs](std::size_t i) {
    const ProvisionJob& job = (*shared_jobs)[i];
    auto on_command = [&](StepId step, std::string_view label) {
      emit_provision_progress(app, job.serial, step, label);
    };
    auto on_step = [&](const StepRecord& r) { emit_provision_step(app, job.serial, r); };
    return run_provisioning(*adb, job, kAllSteps, ProvisionMode::full, on_step, on_command);
  };
  // Whatever ends a job abnormally, its TV still gets its one result.
  std::function<ProvisionResult(std::size_t)> fallback = [shared_jobs](std::size_t i) {
    ProvisionResult r;
    r.serial = (*shared_jobs)[i].serial;
    r.ok = false;
    return r;
  };
  auto results = run_ordered_batch<ProvisionResult>(shared_jobs->size(), batch_permits(concurrency), work, fallback);
  Json out = Json::array();
  for (const auto& r : results) out.push_back(serialize_provision_result(r));
  return out;
}

}  // namespace tarsel::commands
