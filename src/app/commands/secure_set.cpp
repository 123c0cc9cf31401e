#include "app/commands/handlers.h"
#include "app/secure_storage.h"
#include "core/args.h"

namespace tarsel::commands {

Json secure_set(CommandContext& ctx) {
  std::string value = command_arg_string(ctx, "value");
  return app_secure_storage().set(value);
}

}  // namespace tarsel::commands
