// What AppKit's and WebKit's numbers mean to the core: side buttons and held buttons,
// and a failed load's error.
#include <gtest/gtest.h>

#include "load_failure_kind.h"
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

}  // namespace
}  // namespace tallowick::shell::cocoa
