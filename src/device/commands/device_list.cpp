#include "core/blocking_pool.h"
#include "core/command_error.h"
#include "device/adb/adb_backend.h"
#include "device/commands/handlers.h"

namespace tarsel::commands {

Json device_list(CommandContext& ctx) {
  std::shared_ptr<AdbBackend> adb = app_state_adb(ctx.state());
  return run_blocking([adb] {
    std::vector<DeviceEntry> listed;
    try {
      listed = adb->adb_devices();
    } catch (const AdbFailure& f) {
      throw CommandError(f.text());
    }
    Json out = Json::array();
    for (const auto& e : listed) out.push_back(serialize_device_entry(e));
    return out;
  });
}

}  // namespace tarsel::commands
