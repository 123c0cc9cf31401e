#include <variant>

#include "commands/handlers.h"
#include "core/blocking_pool.h"
#include "core/command_error.h"
#include "device/adb/adb_backend.h"

namespace tarsel::commands {

Json device_list(CommandContext& ctx) {
  std::shared_ptr<AdbBackend> adb = app_state_adb(ctx.state());
  auto listed = run_blocking([adb]() -> std::variant<std::vector<DeviceEntry>, std::string> {
    try {
      return adb->adb_devices();
    } catch (const AdbFailure& f) {
      return adb_error_display(f.error());
    }
  });
  if (auto* text = std::get_if<std::string>(&listed)) throw CommandError(*text);
  Json out = Json::array();
  for (const auto& e : std::get<std::vector<DeviceEntry>>(listed)) out.push_back(serialize_device_entry(e));
  return out;
}

}  // namespace tarsel::commands
