#include "app/secure_storage.h"
#include "commands/handlers.h"

namespace tarsel::commands {

Json secure_status(CommandContext&) { return app_secure_storage().status().to_json(); }

}  // namespace tarsel::commands
