// Tray items as NSStatusItems: what the button shows, when a click opens the menu, and
// the menu's items from the tray menu tree.
#include "status_item_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tallowick::shell::cocoa {
namespace {

using bridge::TrayItemProperties;
using bridge::TrayMenu;
using bridge::TrayMenuItem;

TrayMenuItem item(std::string id, std::string label) {
    TrayMenuItem made;
    made.id = std::move(id);
    made.label = std::move(label);
    return made;
}

bridge::Image picture() { return bridge::Image{1, 1, {0, 0, 0, 255}}; }

struct Shown {
    std::string title{};
    std::string tooltip{};
    bool icon = false;
    bridge::TrayStatus status = bridge::TrayStatus::active;
    bool item_is_menu = false;
};

TrayItemProperties properties(std::string id, const Shown& shown) {
    TrayItemProperties made;
    made.id = std::move(id);
    made.title = shown.title;
    made.tooltip = shown.tooltip;
    if (shown.icon) made.icon = picture();
    made.status = shown.status;
    made.item_is_menu = shown.item_is_menu;
    return made;
}

TrayMenu one_item_menu() { return TrayMenu{{item("open", "Open")}}; }

struct ButtonCase {
    const char* name;
    TrayItemProperties properties;
    bool menu;
    StatusItemPlan expected;
    friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

class StatusItemButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(StatusItemButton, ShowsPictureOrTitleAndChoosesWhatAClickDoes) {
    const ButtonCase& c = GetParam();
    StatusItemPlan plan = status_item_plan(c.properties, c.menu ? one_item_menu() : TrayMenu());
    plan.menu.clear();  // the menu's items are the next test's
    EXPECT_EQ(plan, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tray, StatusItemButton,
    ::testing::Values(
        ButtonCase{"picture_hides_title",
                   properties("t", {.title = "Orders", .tooltip = "2 open", .icon = true}),
                   true,
                   {.tooltip = "2 open", .has_image = true, .context_click_opens_menu = true}},
        ButtonCase{"no_picture_shows_title",
                   properties("t", {.title = "Orders"}),
                   false,
                   {.title = "Orders"}},
        // Never an empty space in the menu bar: the page's name for the item at least.
        ButtonCase{
            "no_picture_no_title_shows_id", properties("tray-1", {}), false, {.title = "tray-1"}},
        ButtonCase{"passive_is_hidden",
                   properties("t", {.icon = true, .status = bridge::TrayStatus::passive}),
                   false,
                   {.has_image = true, .visible = false}},
        ButtonCase{"item_is_menu_opens_menu_on_click",
                   properties("t", {.icon = true, .item_is_menu = true}),
                   true,
                   {.has_image = true, .click_opens_menu = true}},
        // With nothing to show, clicks are reported, even for an item that is a menu.
        ButtonCase{"item_is_menu_without_menu_reports_clicks",
                   properties("t", {.icon = true, .item_is_menu = true}),
                   false,
                   {.has_image = true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusItemMenu, ItemsKeepIdsStatesSeparatorsAndSubmenus) {
    TrayMenuItem check = item("alerts", "Alerts");
    check.checked = true;
    TrayMenuItem unchecked = item("compact", "Compact");
    unchecked.checked = false;
    TrayMenuItem separator = item("sep", "");
    separator.kind = TrayMenuItem::Kind::separator;
    TrayMenuItem more = item("more", "More");
    TrayMenuItem later = item("later", "Later");
    later.enabled = false;
    // A standard command stays: macOS has them all, and the core carries it out.
    TrayMenuItem quit = item("quit", "Quit");
    quit.action = MenuAction::terminate;
    more.children = {later, quit};

    const StatusItemPlan plan =
        status_item_plan(properties("t", {}), TrayMenu{{check, unchecked, separator, more}});
    ASSERT_EQ(plan.menu.size(), 4U);
    EXPECT_EQ(plan.menu[0].id, "alerts");
    EXPECT_EQ(plan.menu[0].title, "Alerts");
    EXPECT_EQ(plan.menu[0].checked, std::optional<bool>(true));
    EXPECT_EQ(plan.menu[1].checked, std::optional<bool>(false));
    EXPECT_EQ(plan.menu[2].kind, StatusMenuItemPlan::Kind::separator);
    EXPECT_FALSE(plan.menu[3].checked.has_value());  // no check mark at all
    ASSERT_EQ(plan.menu[3].items.size(), 2U);
    EXPECT_EQ(plan.menu[3].items[0].id, "later");
    EXPECT_FALSE(plan.menu[3].items[0].enabled);
    EXPECT_EQ(plan.menu[3].items[1].id, "quit");
    EXPECT_EQ(plan.menu[3].items[1].title, "Quit");
}

TEST(StatusItemClick, MouseButtonsAreTheTrayClicks) {
    EXPECT_EQ(tray_click_for_button(0), bridge::TrayClick::primary);
    EXPECT_EQ(tray_click_for_button(1), bridge::TrayClick::context);
    EXPECT_EQ(tray_click_for_button(2), bridge::TrayClick::secondary);
    EXPECT_EQ(tray_click_for_button(3), std::nullopt);
    EXPECT_EQ(tray_click_for_button(-1), std::nullopt);
}

}  // namespace
}  // namespace tallowick::shell::cocoa
