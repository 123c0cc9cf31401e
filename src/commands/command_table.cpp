#include <array>

#include "app/commands/handlers.h"
#include "core/command_names.h"
#include "core/command_table.h"
#include "device/commands/handlers.h"
#include "discovery/commands/handlers.h"
#include "provisioning/commands/handlers.h"
#include "selfupdate/commands/handlers.h"

namespace tarsel {

namespace {
using enum CommandMode;

// Every command the front end can reach: name, mode, handler.
constexpr auto kTable = std::to_array<CommandEntry>({
    {"platform_info", Sync, &commands::platform_info},
    {"app_version", Sync, &commands::app_version},
    {"network_info", Sync, &commands::network_info},
    {"secure_get", Sync, &commands::secure_get},
    {"secure_set", Sync, &commands::secure_set},
    {"secure_clear", Sync, &commands::secure_clear},
    {"secure_status", Sync, &commands::secure_status},
    {"ensure_adb", Async, &commands::ensure_adb},
    {"device_list", Async, &commands::device_list},
    {"apk_fetch", Async, &commands::apk_fetch},
    {"device_connect", Async, &commands::device_connect},
    {"device_pair", Async, &commands::device_pair},
    {"device_wireless_connect", Async, &commands::device_wireless_connect},
    {"device_usb_connect", Async, &commands::device_usb_connect},
    {"device_find_connect_port", Async, &commands::device_find_connect_port},
    {"device_props", Async, &commands::device_props},
    {"device_precheck", Async, &commands::device_precheck},
    {"device_open_settings", Async, &commands::device_open_settings},
    {"device_owner_retry", Async, &commands::device_owner_retry},
    {"provision_batch", Async, &commands::provision_batch},
    {"workspace_batch", Async, &commands::workspace_batch},
    {"app_install", Async, &commands::app_install},
    {"app_uninstall", Async, &commands::app_uninstall},
    {"launcher_set", Async, &commands::launcher_set},
    {"device_details", Async, &commands::device_details},
    {"device_overview", Async, &commands::device_overview},
    {"device_control", Async, &commands::device_control},
    {"device_screenshot", Async, &commands::device_screenshot},
    {"remote_key", Async, &commands::remote_key},
    {"remote_text", Async, &commands::remote_text},
    {"report_save", Async, &commands::report_save},
    {"survey_scan", Async, &commands::survey_scan},
    {"lan_scan", Async, &commands::lan_scan},
    {"self_update_download", Async, &commands::self_update_download},
    {"self_update_install", Async, &commands::self_update_install},
    {"self_update_cleanup", Async, &commands::self_update_cleanup},
});
// A name added to one list and not the other does not compile.
static_assert(kTable.size() == kCommandNames.size());
}  // namespace

std::span<const CommandEntry> command_table() { return kTable; }

}  // namespace tarsel
