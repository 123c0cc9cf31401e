// Build-time tool: turns the 32x32 PNG icon into a C++ source holding its
// pixels as raw RGBA (row by row, not premultiplied), so that the program
// carries its window icon without decoding an image at start-up.
//
// usage: tarsel-icon-gen ICON.png OUT.cpp
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON.png OUT.cpp\n", argv[0]);
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* icon = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!icon) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error->message);
    return 1;
  }
  const int width = gdk_pixbuf_get_width(icon), height = gdk_pixbuf_get_height(icon);
  if (width != 32 || height != 32 || gdk_pixbuf_get_n_channels(icon) != 4 || !gdk_pixbuf_get_has_alpha(icon) ||
      gdk_pixbuf_get_bits_per_sample(icon) != 8) {
    std::fprintf(stderr, "%s: expected a 32x32 RGBA image with 8 bits per sample\n", argv[1]);
    return 1;
  }
  const guchar* pixels = gdk_pixbuf_read_pixels(icon);
  const int stride = gdk_pixbuf_get_rowstride(icon);
  std::ofstream out(argv[2]);
  out << "// Generated from " << argv[1] << " by tarsel-icon-gen. Do not edit.\n"
      << "#include \"shell/window_icon.h\"\n\nnamespace tarsel {\nnamespace {\n"
      << "const unsigned char kPixels[" << width * height * 4 << "] = {";
  for (int y = 0; y < height; ++y) {
    out << "\n ";
    for (int i = 0; i < width * 4; ++i) out << ' ' << int(pixels[y * stride + i]) << ',';
  }
  out << "\n};\n}  // namespace\n\n"
      << "std::span<const unsigned char> window_icon_rgba() { return kPixels; }\n\n"
      << "}  // namespace tarsel\n";
  g_object_unref(icon);
  return out ? 0 : 1;
}
