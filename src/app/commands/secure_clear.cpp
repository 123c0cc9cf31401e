#include "app/secure_storage.h"
#include "commands/handlers.h"

namespace tarsel::commands {

Json secure_clear(CommandContext&) { return app_secure_storage().clear(); }

}  // namespace tarsel::commands
