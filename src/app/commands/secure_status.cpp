#include "app/commands/handlers.h"
#include "app/secure_storage.h"

namespace tarsel::commands {

Json secure_status(CommandContext&) { return app_secure_storage().status().to_json(); }

}  // namespace tarsel::commands
