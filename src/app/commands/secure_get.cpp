#include "app/commands/handlers.h"
#include "app/secure_storage.h"

namespace tarsel::commands {

Json secure_get(CommandContext&) { return app_secure_storage().get(); }

}  // namespace tarsel::commands
