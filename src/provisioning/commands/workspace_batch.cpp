#include <array>
#include <optional>

#include "core/args.h"
#include "device/adb/adb_backend.h"
#include "device/downloads/apk_cache.h"
#include "provisioning/commands/command_support.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/launcher/launcher_app.h"
#include "provisioning/launcher/launcher_records.h"
#include "provisioning/launcher/launcher_switch.h"
#include "provisioning/pipeline/batch_runner.h"

namespace tarsel::commands {
namespace {

enum class BatchKind { install, uninstall, launcher_on, launcher_off };
constexpr auto kKindNames = std::to_array<std::string_view>({"install", "uninstall", "launcher_on", "launcher_off"});
static_assert(kKindNames.size() == static_cast<std::size_t>(BatchKind::launcher_off) + 1);

struct BatchAction {
  BatchKind kind = BatchKind::uninstall;
  std::filesystem::path apk;
  std::string sha256;
  std::uint64_t version_code = 0;
};

struct ActionDecodeError {
  std::string reason;
};

std::uint64_t read_u64(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    if (v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    throw ActionDecodeError{invalid_value(v, "u64")};
  }
  throw ActionDecodeError{invalid_type(v, "u64")};
}

BatchKind read_kind(const Json& v) {
  if (!v.is_string()) throw ActionDecodeError{invalid_type(v, "variant identifier")};
  std::string name = v.get<std::string>();
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<BatchKind>(i);
  throw ActionDecodeError{unknown_variant(name, kKindNames)};
}

BatchAction decode_action(const Json& v) {
  BatchAction a;
  if (v.is_object()) {
    auto type = v.find("type");
    if (type == v.end()) throw ActionDecodeError{"missing field `type`"};
    a.kind = read_kind(*type);
    if (a.kind != BatchKind::install) return a;
    const Json *path = nullptr, *sha = nullptr, *code = nullptr;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "apkPath") {
        if (!it->is_string()) throw ActionDecodeError{invalid_type(*it, "path string")};
        path = &*it;
      } else if (it.key() == "sha256") {
        if (!it->is_string()) throw ActionDecodeError{invalid_type(*it, "a string")};
        sha = &*it;
      } else if (it.key() == "versionCode") {
        read_u64(*it);
        code = &*it;
      }
    }
    if (!path) throw ActionDecodeError{"missing field `apkPath`"};
    if (!sha) throw ActionDecodeError{"missing field `sha256`"};
    if (!code) throw ActionDecodeError{"missing field `versionCode`"};
    a.apk = path->get<std::string>();
    a.sha256 = sha->get<std::string>();
    a.version_code = read_u64(*code);
    return a;
  }
  if (v.is_array()) {
    if (v.empty()) throw ActionDecodeError{"missing field `type`"};
    a.kind = read_kind(v[0]);
    std::size_t fields = v.size() - 1;
    if (a.kind != BatchKind::install) {
      if (fields != 0)
        throw ActionDecodeError{"invalid length " + std::to_string(fields) + ", expected 0 elements in sequence"};
      return a;
    }
    if (fields < 3)
      throw ActionDecodeError{"invalid length " + std::to_string(fields) +
                              ", expected struct variant BatchAction::Install with 3 elements"};
    if (fields > 3)
      throw ActionDecodeError{"invalid length " + std::to_string(fields) + ", expected 3 elements in sequence"};
    if (!v[1].is_string()) throw ActionDecodeError{invalid_type(v[1], "path string")};
    if (!v[2].is_string()) throw ActionDecodeError{invalid_type(v[2], "a string")};
    a.apk = v[1].get<std::string>();
    a.sha256 = v[2].get<std::string>();
    a.version_code = read_u64(v[3]);
    return a;
  }
  throw ActionDecodeError{invalid_type(v, "internally tagged enum BatchAction")};
}

ActionOutcome run_batch_action(AdbBackend& adb, const std::string& serial, const BatchAction& action,
                               const std::filesystem::path& records) {
  switch (action.kind) {
    case BatchKind::install: return install_action(adb, serial, action.apk, action.version_code);
    case BatchKind::uninstall: return uninstall_action(adb, serial, records);
    case BatchKind::launcher_on: return launcher_on_action(adb, serial, records);
    case BatchKind::launcher_off: return launcher_off_action(adb, serial, records);
  }
  return action_outcome_fail(serial, "unknown");
}

// The page's own name for one call, echoed in every event of that call so
// that two batches running at once never take each other's outcomes.
std::optional<std::string> read_batch_id(const CommandContext& ctx) {
  std::optional<std::string> id = command_arg_opt_string(ctx, "batchId");
  if (!id) return id;
  bool plain = !id->empty() && id->size() <= 64;
  for (char c : *id)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-');
  if (!plain) throw_invalid_arg(ctx, "batchId", "expected 1 to 64 letters, digits or \"-\"");
  return id;
}

void emit_workspace_action(const AppHandle& app, const std::optional<std::string>& batch_id,
                           const ActionOutcome& outcome) {
  Json payload = Json::object();
  payload["outcome"] = serialize_action_outcome(outcome);
  if (batch_id) payload["batchId"] = *batch_id;
  app.emit("workspace://action", payload);
}

}  // namespace

Json workspace_batch(CommandContext& ctx) {
  auto serials = std::make_shared<const std::vector<std::string>>(command_arg_string_list(ctx, "serials"));
  BatchAction action;
  try {
    action = decode_action(command_arg_lookup(ctx, "action"));
  } catch (const ActionDecodeError& e) {
    throw_invalid_arg(ctx, "action", e.reason);
  }
  std::uint64_t concurrency = command_arg_usize(ctx, "concurrency");
  std::optional<std::string> batch_id = read_batch_id(ctx);
  auto adb = app_state_adb(ctx.state());
  std::filesystem::path records = launcher_records_path(ctx.app());
  if (action.kind == BatchKind::install) {
    std::filesystem::path cache = apk_cache_dir(ctx.folders());
    // One digest check for the whole batch; every TV installs the canonical file.
    action.apk = run_blocking(
        [apk = action.apk, cache, sha = action.sha256] { return value_or_throw(verify_cached_apk(apk, cache, sha)); });
  }
  AppHandle app = ctx.app();
  auto shared_action = std::make_shared<const BatchAction>(std::move(action));
  std::function<ActionOutcome(std::size_t)> work = [adb, serials, shared_action, records](std::size_t i) {
    return run_batch_action(*adb, (*serials)[i], *shared_action, records);
  };
  std::function<ActionOutcome(std::size_t)> fallback = [serials](std::size_t i) {
    return action_outcome_fail((*serials)[i], "unknown");
  };
  // The event leaves while the TV's permit is still held.
  std::function<void(std::size_t, const ActionOutcome&)> on_done =
      [app, batch_id](std::size_t, const ActionOutcome& o) { emit_workspace_action(app, batch_id, o); };
  auto outcomes =
      run_ordered_batch<ActionOutcome>(serials->size(), batch_permits(concurrency), work, fallback, on_done);
  Json out = Json::array();
  for (const auto& o : outcomes) out.push_back(serialize_action_outcome(o));
  return out;
}

}  // namespace tarsel::commands
