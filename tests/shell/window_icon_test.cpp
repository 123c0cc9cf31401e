// The icons: the window icon carried as raw pixels, and the PNG files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/window_icon.h"

namespace tarsel {
namespace {

GdkPixbuf* load(const std::string& name) {
  GError* error = nullptr;
  GdkPixbuf* icon = gdk_pixbuf_new_from_file((std::string(TARSEL_ICONS) + "/" + name).c_str(), &error);
  if (!icon) {
    ADD_FAILURE() << name << ": " << error->message;
    g_error_free(error);
  }
  return icon;
}

TEST(WindowIcon, IsThe32PixelPngAsRawRgba) {
  std::span<const unsigned char> rgba = window_icon_rgba();
  ASSERT_EQ(rgba.size(), 4096u);
  GdkPixbuf* png = load("32x32.png");
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_n_channels(png), 4);
  const int stride = gdk_pixbuf_get_rowstride(png);
  const guchar* pixels = gdk_pixbuf_read_pixels(png);
  std::vector<unsigned char> expected;
  for (int y = 0; y < 32; ++y) expected.insert(expected.end(), pixels + y * stride, pixels + y * stride + 32 * 4);
  EXPECT_EQ(std::vector<unsigned char>(rgba.begin(), rgba.end()), expected) << "rebuild: the PNG changed";
  g_object_unref(png);

  GdkPixbuf* icon = window_icon_pixbuf();
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  g_object_unref(icon);
}

TEST(WindowIcon, PngFilesHaveTheirSizes) {
  const std::pair<const char*, int> files[] = {
      {"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.png", 512}};
  for (const auto& [name, size] : files) {
    SCOPED_TRACE(name);
    GdkPixbuf* icon = load(name);
    if (!icon) continue;
    EXPECT_EQ(gdk_pixbuf_get_width(icon), size);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    g_object_unref(icon);
  }
}

}  // namespace
}  // namespace tarsel
