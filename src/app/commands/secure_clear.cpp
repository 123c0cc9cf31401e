#include "app/commands/handlers.h"
#include "app/secure_storage.h"

namespace tarsel::commands {

Json secure_clear(CommandContext&) { return app_secure_storage().clear(); }

}  // namespace tarsel::commands
