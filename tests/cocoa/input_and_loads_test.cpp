// What AppKit's and WebKit's numbers mean to the core: side buttons and held buttons, a
// failed load's error, and the premultiplied pixels AppKit draws.
#include <gtest/gtest.h>

#include <vector>

#include "load_failure_kind.h"
#include "pixels.h"
#include "side_button_number.h"

namespace tallowick::shell::cocoa {
namespace {

TEST(CocoaSideButtons, ButtonsThreeAndFourAreBackAndForward) {
    EXPECT_EQ(side_button_for(3), engine::SideButton::back);
    EXPECT_EQ(side_button_for(4), engine::SideButton::forward);
    for (const std::int64_t other : {0, 1, 2, 5, 8, 9, -1}) {
        EXPECT_EQ(side_button_for(other), std::nullopt) << other;
    }
}

TEST(CocoaSideButtons, HeldButtonsLeaveOutTheChangingOne) {
    // Left and back held while back is released: only the left button stays held.
    const engine::HeldButtons held = held_buttons((1U << 0) | (1U << 3), 3);
    EXPECT_TRUE(held.primary);
    EXPECT_FALSE(held.secondary);
    EXPECT_FALSE(held.auxiliary);
    EXPECT_FALSE(held.back);
    EXPECT_FALSE(held.forward);
    const engine::HeldButtons both = held_buttons((1U << 3) | (1U << 4) | (1U << 2), 4);
    EXPECT_TRUE(both.back);
    EXPECT_TRUE(both.auxiliary);
    EXPECT_FALSE(both.forward);
}

TEST(CocoaLoadFailures, ErrorsMapToTheirKinds) {
    using engine::LoadFailure;
    EXPECT_EQ(load_failure_kind("NSURLErrorDomain", -999), LoadFailure::cancelled);
    EXPECT_EQ(load_failure_kind("WebKitErrorDomain", 102), LoadFailure::cancelled);
    EXPECT_EQ(load_failure_kind("WebKitErrorDomain", 100), LoadFailure::cannot_show);
    EXPECT_EQ(load_failure_kind("WebKitErrorDomain", 101), LoadFailure::cannot_show);
    // Unreachable host, refused certificate, timeout: the site could not be reached.
    EXPECT_EQ(load_failure_kind("NSURLErrorDomain", -1003), LoadFailure::network);
    EXPECT_EQ(load_failure_kind("NSURLErrorDomain", -1202), LoadFailure::network);
    EXPECT_EQ(load_failure_kind("NSURLErrorDomain", -1001), LoadFailure::network);
    // The same number in another domain is not the same error.
    EXPECT_EQ(load_failure_kind("WKErrorDomain", -999), LoadFailure::network);
    EXPECT_EQ(load_failure_kind("NSURLErrorDomain", 102), LoadFailure::network);
}

TEST(CocoaPixels, PremultipliedColoursAreDividedByTheirAlpha) {
    std::vector<std::uint8_t> rgba = {
        255, 128, 0,  255,  // opaque: as it is
        64,  32,  0,  128,  // half transparent: doubled, rounded
        0,   0,   0,  0,    // transparent: black
        10,  20,  30, 0,    // transparent with colour left over: black, never a division by 0
        3,   2,   1,  3,    // nearly transparent: 255, 170, 85
        200, 1,   1,  100,  // colour over its alpha (not a valid premultiplied value): 255
    };
    unpremultiply_rgba(rgba);
    const std::vector<std::uint8_t> expected = {
        255, 128, 0,  255,  //
        128, 64,  0,  128,  //
        0,   0,   0,  0,    //
        0,   0,   0,  0,    //
        255, 170, 85, 3,    //
        255, 3,   3,  100,  //
    };
    EXPECT_EQ(rgba, expected);
}

}  // namespace
}  // namespace tallowick::shell::cocoa
