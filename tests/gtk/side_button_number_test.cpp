// The GDK button numbers that are the mouse's side buttons.
#include <gtest/gtest.h>

#include "side_buttons.h"

namespace tallowick::shell::gtk {
namespace {

TEST(SideButtonFor, MapsOnlyButtonsEightAndNine) {
    EXPECT_EQ(side_button_for(8), engine::SideButton::back);
    EXPECT_EQ(side_button_for(9), engine::SideButton::forward);
    for (const unsigned other : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u}) {
        EXPECT_EQ(side_button_for(other), std::nullopt) << other;
    }
}

}  // namespace
}  // namespace tallowick::shell::gtk
