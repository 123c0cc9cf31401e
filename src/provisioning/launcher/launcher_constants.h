#pragma once
// The launcher app and the fixed command texts sent to a TV's shell. Every
// shell line is built from these texts plus values that passed a check
// (is_valid_component, the activation-code and install-id forms), so nothing
// read from a TV, a file or the front end reaches a TV's shell unchecked.
#include <string_view>

namespace tarsel::launcher {

inline constexpr std::string_view kPackage = "dev.morvane.iptv";
inline constexpr std::string_view kHomeComponent = "dev.morvane.iptv/dev.morvane.iptv.app.MainActivity";
inline constexpr std::string_view kAdminComponent =
    "dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver";
inline constexpr std::string_view kChooserComponent = "android/com.android.internal.app.ResolverActivity";

inline constexpr std::string_view kOwnerListing = "dpm list-owners";
inline constexpr std::string_view kUserListing = "pm list users";
inline constexpr std::string_view kAccountListing =
    "dumpsys account | grep -E 'UserInfo[{]|Accounts:|Account [{]' | sed -e "
    "'s/UserInfo{\\([0-9]*\\).*/UserInfo{\\1}:/' -e '/Account {/s/.*type=\\([A-Za-z0-9._-]*\\).*/    "
    "Account {type=\\1}/' -e 's/Account {name=.*/Account {/'";
inline constexpr std::string_view kPackageListing =
    "dumpsys package dev.morvane.iptv | grep -E 'Package [[]|versionCode=|versionName=|enabled='";
inline constexpr std::string_view kSetDeviceOwner =
    "dpm set-device-owner dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver";
inline constexpr std::string_view kGrantSecureSettings =
    "pm grant dev.morvane.iptv android.permission.WRITE_SECURE_SETTINGS";
inline constexpr std::string_view kForceStop = "am force-stop dev.morvane.iptv";
inline constexpr std::string_view kHomeIntent = "-a android.intent.action.MAIN -c android.intent.category.HOME";
inline constexpr std::string_view kLaunch =
    "am start -W -a android.intent.action.MAIN -c android.intent.category.HOME -n "
    "dev.morvane.iptv/dev.morvane.iptv.app.MainActivity";
inline constexpr std::string_view kResolveHome =
    "cmd package resolve-activity --brief -a android.intent.action.MAIN -c android.intent.category.HOME";
inline constexpr std::string_view kQueryHome =
    "cmd package query-activities --brief -a android.intent.action.MAIN -c android.intent.category.HOME";
inline constexpr std::string_view kStartHome =
    "am start -W -a android.intent.action.MAIN -c android.intent.category.HOME";
inline constexpr std::string_view kSetHomePrefix = "cmd package set-home-activity ";
inline constexpr std::string_view kAddHomeRolePrefix = "cmd role add-role-holder android.app.role.HOME ";
inline constexpr std::string_view kClearOwnerBroadcast =
    "am broadcast -a dev.morvane.iptv.debug.CLEAR_DEVICE_OWNER -n "
    "dev.morvane.iptv/.app.device.DebugClearDeviceOwnerReceiver";
inline constexpr std::string_view kRemoveAdmin =
    "dpm remove-active-admin dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver";
inline constexpr std::string_view kOpenSettings = "am start -a android.settings.SETTINGS";

}  // namespace tarsel::launcher
