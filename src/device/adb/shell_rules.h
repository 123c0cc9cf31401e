#pragma once
// Pure rules of the shell commands the backend sends: deadlines, the label
// that names a command in a Timeout error, what a property name may hold
// and how the SDK level reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarsel {

// Deadline in seconds of a shell command, by its beginning after leading
// white space: "dumpsys" 45; "pm install", "pm uninstall", "pm trim-caches"
// 60; else 30.
std::uint64_t shell_timeout_for(std::string_view command);
// The label naming a shell command in a Timeout error ("dpm list-owners",
// "input text", "adb" when the first word is not plain).
std::string shell_label_for(std::string_view command);
// 120 s + one second per whole 512 KiB of the APK; 120 s when unknown.
std::uint64_t install_deadline_secs(std::optional<std::uint64_t> apk_size);
// An unsigned 32-bit decimal with an optional "+", else 0.
std::uint32_t parse_sdk_level(std::string_view text);
// Non-empty and only [a-z0-9_.].
bool is_valid_property_name(std::string_view name);

}  // namespace tarsel
