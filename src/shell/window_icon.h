#pragma once
// The default window icon: icons/32x32.png, carried as raw RGBA pixels.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>

namespace tarsel {

inline constexpr int kWindowIconSize = 32;

// 32 rows of 32 pixels, 4 bytes each (R, G, B, A; not premultiplied).
std::span<const unsigned char> window_icon_rgba();

// The icon as an image for GTK (a new reference over the embedded pixels).
GdkPixbuf* window_icon_pixbuf();

}  // namespace tarsel
