#pragma once
#include <array>
#include <string_view>

namespace tarsel {

// The program's 36 commands, in alphabetical order.
inline constexpr auto kCommandNames = std::to_array<std::string_view>({
    "apk_fetch",
    "app_install",
    "app_uninstall",
    "app_version",
    "device_connect",
    "device_control",
    "device_details",
    "device_find_connect_port",
    "device_list",
    "device_open_settings",
    "device_overview",
    "device_owner_retry",
    "device_pair",
    "device_precheck",
    "device_props",
    "device_screenshot",
    "device_usb_connect",
    "device_wireless_connect",
    "ensure_adb",
    "lan_scan",
    "launcher_set",
    "network_info",
    "platform_info",
    "provision_batch",
    "remote_key",
    "remote_text",
    "report_save",
    "secure_clear",
    "secure_get",
    "secure_set",
    "secure_status",
    "self_update_cleanup",
    "self_update_download",
    "self_update_install",
    "survey_scan",
    "workspace_batch",
});

// The bridge's own two commands for event subscriptions.
inline constexpr std::string_view kEventListenCommand = "event_listen";
inline constexpr std::string_view kEventUnlistenCommand = "event_unlisten";

}  // namespace tarsel
