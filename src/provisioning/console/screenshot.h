#pragma once
// A TV's screen as a PNG image, for the console's control tab.
#include <cstdint>
#include <span>
#include <string>

#include "device/adb/adb_backend.h"

namespace tarsel {

// At least eight bytes that begin with the PNG signature.
bool has_png_signature(std::span<const std::uint8_t> bytes);

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64_encode(std::span<const std::uint8_t> bytes);

// The capture as base64 text; throws AdbFailure (Io "screencap failed" when
// the output is not a PNG image).
std::string capture_screenshot_base64(AdbBackend& adb, const std::string& serial);

}  // namespace tarsel
