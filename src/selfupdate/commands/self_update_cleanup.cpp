#include "core/blocking_pool.h"
#include "core/command_error.h"
#include "platform/dir_tree.h"
#include "selfupdate/commands/handlers.h"
#include "selfupdate/self_update_dir.h"

namespace tarsel::commands {

Json self_update_cleanup(CommandContext& ctx) {
  auto dir = self_update_dir(ctx.app());
  auto ec = run_blocking([dir] { return remove_dir_tree_if_present(dir); });
  if (ec) throw CommandError("io");
  return nullptr;
}

}  // namespace tarsel::commands
