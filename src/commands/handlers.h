#pragma once
// One handler per command; each lives in src/<layer>/commands/<name>.cpp.
#include "core/command_context.h"
#include "core/json.h"

namespace tarsel::commands {

// app
Json platform_info(CommandContext& ctx);
Json app_version(CommandContext& ctx);
Json network_info(CommandContext& ctx);
Json secure_get(CommandContext& ctx);
Json secure_set(CommandContext& ctx);
Json secure_clear(CommandContext& ctx);
Json secure_status(CommandContext& ctx);

// device
Json ensure_adb(CommandContext& ctx);
Json device_list(CommandContext& ctx);
Json apk_fetch(CommandContext& ctx);
Json device_connect(CommandContext& ctx);
Json device_pair(CommandContext& ctx);
Json device_wireless_connect(CommandContext& ctx);
Json device_usb_connect(CommandContext& ctx);
Json device_find_connect_port(CommandContext& ctx);

// provisioning
Json device_props(CommandContext& ctx);
Json device_precheck(CommandContext& ctx);
Json device_open_settings(CommandContext& ctx);
Json device_owner_retry(CommandContext& ctx);
Json provision_batch(CommandContext& ctx);
Json workspace_batch(CommandContext& ctx);
Json app_install(CommandContext& ctx);
Json app_uninstall(CommandContext& ctx);
Json launcher_set(CommandContext& ctx);
Json device_details(CommandContext& ctx);
Json device_overview(CommandContext& ctx);
Json device_control(CommandContext& ctx);
Json device_screenshot(CommandContext& ctx);
Json remote_key(CommandContext& ctx);
Json remote_text(CommandContext& ctx);
Json report_save(CommandContext& ctx);

// discovery
Json survey_scan(CommandContext& ctx);
Json lan_scan(CommandContext& ctx);

// selfupdate
Json self_update_download(CommandContext& ctx);
Json self_update_install(CommandContext& ctx);
Json self_update_cleanup(CommandContext& ctx);

// The answer of a command whose code has not landed yet.
[[noreturn]] void not_implemented(const CommandContext& ctx);

}  // namespace tarsel::commands
