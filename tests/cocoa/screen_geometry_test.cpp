// AppKit's bottom-up points as the core's top-down physical pixels.
#include "screen_geometry.h"

#include <gtest/gtest.h>

namespace tallowick::shell::cocoa {
namespace {

bool same(const bridge::Rect& a, const bridge::Rect& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y &&
           a.size.width == b.size.width && a.size.height == b.size.height;
}

TEST(ScreenGeometry, FlipsFromThePrimaryScreensBottomAndScales) {
    // A 1200 x 800 window 100 points from the left and 50 from the bottom of a 1080-point
    // primary screen, on a scale-2 screen: its top is 1080 - 850 = 230 points down.
    const bridge::Rect rect = physical_screen_rect({100, 50, 1200, 800}, 1080, 2);
    EXPECT_TRUE(same(rect, {{200, 460}, {2400, 1600}}));
}

TEST(ScreenGeometry, ScreenAboveThePrimaryHasANegativeTop) {
    // A second screen placed above the primary one starts at y = 1080 in AppKit.
    const bridge::Rect rect = physical_screen_rect({0, 1080, 1920, 1200}, 1080, 1);
    EXPECT_TRUE(same(rect, {{0, -1200}, {1920, 1200}}));
}

TEST(ScreenGeometry, PointsFlipWithoutAHeight) {
    const bridge::Point point = physical_screen_point(10.5, 1000, 1080, 2);
    EXPECT_EQ(point.x, 21);
    EXPECT_EQ(point.y, 160);
}

TEST(ScreenGeometry, ViewInWindowIsMeasuredFromTheWindowsTopLeftCorner) {
    // A web view filling a 1200 x 800 content area below a 28-point title bar.
    const bridge::Rect rect = physical_rect_in_window({0, 0, 1200, 800}, 828, 2);
    EXPECT_TRUE(same(rect, {{0, 56}, {2400, 1600}}));
}

}  // namespace
}  // namespace tallowick::shell::cocoa
