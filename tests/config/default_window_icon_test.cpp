// The built-in window icon against an independent decoding of icons/32x32.png with
// GdkPixbuf (libpng), so a wrong channel order, row order, bit depth or stale build
// output shows up as a pixel mismatch.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "icon_image.h"

namespace tallowick {
namespace {

struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

class DefaultWindowIcon : public testing::Test {
protected:
    void SetUp() override {
        GError* error = nullptr;
        png_.reset(gdk_pixbuf_new_from_file(TALLOWICK_ICONS_DIR "/32x32.png", &error));
        if (!png_) {
            const std::string message = error ? error->message : "unknown error";
            g_clear_error(&error);
            FAIL() << "cannot decode 32x32.png: " << message;
        }
    }

    // The PNG's pixel at (x, y) as RGBA; opaque when the file has no alpha channel.
    [[nodiscard]] std::array<std::uint8_t, 4> png_pixel(int x, int y) const {
        const int channels = gdk_pixbuf_get_n_channels(png_.get());
        const guint8* row =
            gdk_pixbuf_read_pixels(png_.get()) + y * gdk_pixbuf_get_rowstride(png_.get());
        const guint8* p = row + x * channels;
        return {p[0], p[1], p[2], channels == 4 ? p[3] : std::uint8_t{255}};
    }

    [[nodiscard]] static std::array<std::uint8_t, 4> icon_pixel(const IconImage& icon, int x,
                                                                int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * icon.width + x) * 4;
        return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
    }

    Pixbuf png_;
};

TEST_F(DefaultWindowIcon, Is32By32RgbaIn4096Bytes) {
    const IconImage icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    EXPECT_EQ(icon.rgba.size(), 4096u);
    EXPECT_EQ(gdk_pixbuf_get_width(png_.get()), 32);
    EXPECT_EQ(gdk_pixbuf_get_height(png_.get()), 32);
    EXPECT_EQ(gdk_pixbuf_get_bits_per_sample(png_.get()), 8);
}

TEST_F(DefaultWindowIcon, EveryPixelMatchesThePng) {
    const IconImage icon = default_window_icon();
    ASSERT_EQ(icon.rgba.size(), 4096u);
    int mismatches = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (icon_pixel(icon, x, y) != png_pixel(x, y) && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The picture is not symmetric top to bottom, so a flipped or transposed decoding fails
// here even if the pixel comparison above were skipped; these pixels also pin the
// picture itself: a transparent corner, the tile, the flame near the top.
TEST_F(DefaultWindowIcon, KnownPixelsSitWhereThePictureHasThem) {
    const IconImage icon = default_window_icon();
    ASSERT_EQ(icon.rgba.size(), 4096u);
    EXPECT_EQ(icon_pixel(icon, 0, 0)[3], 0) << "corner outside the rounded tile";
    EXPECT_EQ(icon_pixel(icon, 31, 31)[3], 0) << "corner outside the rounded tile";
    const auto tile = icon_pixel(icon, 4, 16);
    EXPECT_EQ(tile[3], 255);
    EXPECT_GT(tile[2], tile[0]) << "the tile is blue";
    const auto flame = icon_pixel(icon, 21, 7);
    EXPECT_EQ(flame[3], 255);
    EXPECT_GT(flame[0], 200) << "the flame is orange, not the cream candle below it";
    EXPECT_LT(flame[2], 100) << "the flame is orange, not the cream candle below it";
}

}  // namespace
}  // namespace tallowick
