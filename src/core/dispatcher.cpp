#include "core/dispatcher.h"

#include <algorithm>
#include <cstdio>

#include "core/blocking_pool.h"
#include "core/capabilities.h"
#include "core/command_error.h"

namespace tarsel {

Dispatcher::Dispatcher(AppHandle app, std::span<const CommandEntry> table) : app_(app), table_(table) {
  if (table_.empty()) return;
  min_name_ = max_name_ = table_.front().name.size();
  for (const auto& entry : table_) {
    min_name_ = std::min(min_name_, entry.name.size());
    max_name_ = std::max(max_name_, entry.name.size());
  }
}

const CommandEntry* Dispatcher::find(std::string_view name) const {
  if (name.size() < min_name_ || name.size() > max_name_) return nullptr;
  for (const auto& entry : table_)
    if (entry.name == name) return &entry;
  return nullptr;
}

Answer run_command(const CommandEntry& entry, CommandContext& ctx) {
  try {
    return Answer::success(entry.handler(ctx));
  } catch (const CommandError& e) {
    return Answer::failure(e.text());
  } catch (const std::exception& e) {
    // A command that breaks down still answers, in the runtime's words.
    std::fprintf(stderr, "tarsel: command %s failed: %s\n", ctx.command().c_str(), e.what());
    std::string msg = e.what();
    return Answer::failure(join_error_panicked(next_task_id(), &msg));
  } catch (...) {
    std::fprintf(stderr, "tarsel: command %s failed\n", ctx.command().c_str());
    return Answer::failure(join_error_panicked(next_task_id(), nullptr));
  }
}

bool Dispatcher::dispatch(Invocation&& inv) {
  const CommandEntry* entry = find(inv.command);
  if (!entry) return false;
  if (entry->mode == CommandMode::Sync) {
    CommandContext ctx(std::move(inv.command), std::move(inv.args), std::move(inv.window), app_);
    inv.responder.answer(run_command(*entry, ctx));
    return true;
  }
  auto job = std::make_shared<Invocation>(std::move(inv));
  AppHandle app = app_;
  runtime().post([entry, job, app] {
    CommandContext ctx(std::move(job->command), std::move(job->args), std::move(job->window), app);
    job->responder.answer(run_command(*entry, ctx));
  });
  return true;
}

void handle_invocation(Dispatcher& dispatcher, Invocation inv, bool from_own_origin) {
  if (auto allowed = capability_check(inv.command, inv.window, from_own_origin); !allowed) {
    inv.responder.err(allowed.reason());
    return;
  }
  // dispatch() moves from the call only when it takes it (returns true).
  // NOLINTNEXTLINE(bugprone-use-after-move)
  if (!dispatcher.dispatch(std::move(inv))) inv.responder.err("Command " + inv.command + " not found");
}

}  // namespace tarsel
