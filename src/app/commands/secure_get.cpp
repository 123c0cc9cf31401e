#include "app/secure_storage.h"
#include "commands/handlers.h"

namespace tarsel::commands {

Json secure_get(CommandContext&) { return app_secure_storage().get(); }

}  // namespace tarsel::commands
