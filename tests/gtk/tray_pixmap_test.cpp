// The tray icon's picture as the StatusNotifierItem protocol carries it.
#include "tray_pixmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tallowick::shell::gtk {
namespace {

TEST(ArgbPixmap, RgbaBecomesArgbInNetworkByteOrder) {
    struct Case {
        const char* name;
        bridge::Image image;
        std::vector<std::uint8_t> argb;
    };
    const Case cases[] = {
        {"one opaque pixel", {1, 1, {1, 2, 3, 255}}, {255, 1, 2, 3}},
        {"alpha stays straight (not premultiplied)", {1, 1, {200, 100, 50, 0}}, {0, 200, 100, 50}},
        {"rows and columns keep their order",
         {2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
         {4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArgbPixmap pixmap = argb_pixmap(c.image);
        EXPECT_EQ(pixmap.width, static_cast<std::int32_t>(c.image.width));
        EXPECT_EQ(pixmap.height, static_cast<std::int32_t>(c.image.height));
        EXPECT_EQ(pixmap.argb, c.argb);
    }
}

}  // namespace
}  // namespace tallowick::shell::gtk
