#include "core/app_folders.h"
#include "core/args.h"
#include "core/blocking_pool.h"
#include "core/utf8_text.h"
#include "provisioning/commands/handlers.h"
#include "provisioning/console/report_file.h"

namespace tarsel::commands {
namespace {

// Runs one file-system job on the pool; a job that ends abnormally answers
// "background task failed".
template <typename F>
void run_file_job(F fn) {
  try {
    run_blocking(std::move(fn));
  } catch (const JoinError&) {
    throw CommandError("background task failed");
  }
}

}  // namespace

Json report_save(CommandContext& ctx) {
  std::string proposed = command_arg_string(ctx, "fileName");
  std::string contents = command_arg_string(ctx, "contents");
  std::filesystem::path dir = require_folder(ctx.folders().download_dir());
  run_file_job([dir] { create_report_folder(dir); });
  const std::string name = report_file_name(proposed);
  std::filesystem::path written;
  run_file_job([&] { written = save_report_file(dir, name, contents); });
  return Json(utf8_lossy(written.native()));
}

}  // namespace tarsel::commands
