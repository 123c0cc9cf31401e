#include "shell/window_icon.h"

namespace tarsel {

GdkPixbuf* window_icon_pixbuf() {
  std::span<const unsigned char> rgba = window_icon_rgba();
  return gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize, kWindowIconSize,
                                  kWindowIconSize * 4, nullptr, nullptr);
}

}  // namespace tarsel
