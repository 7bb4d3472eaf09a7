// The menu model as AppKit items: the standard menu bar's shape, the roles of its
// Services, Window and Help menus, and a page's custom items.
#include "menu_plan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "default_menu.h"

namespace tallowick::shell::cocoa {
namespace {

using Kind = MenuItemPlan::Kind;

MenuBar standard_menu(std::string_view running_name = "Tallowick") {
    const MenuProductInfo product{
        .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};
    return build_default_menu(product, running_name).value();
}

// "about", "-", "services", "copy:"...: one word per item, enough to see the order.
std::vector<std::string> shape(const std::vector<MenuItemPlan>& items) {
    std::vector<std::string> words;
    for (const MenuItemPlan& item : items) {
        switch (item.kind) {
            case Kind::separator:
                words.emplace_back("-");
                break;
            case Kind::about:
                words.emplace_back("about");
                break;
            case Kind::submenu:
                words.emplace_back(item.role == MenuRole::services ? "services" : item.title);
                break;
            case Kind::custom:
                words.emplace_back("custom");
                break;
            case Kind::command:
                words.push_back(item.action);
                break;
        }
    }
    return words;
}

TEST(CocoaMenuPlan, StandardBarHasSixSubmenusWithTheirRoles) {
    const auto entries = menu_bar_plan(standard_menu());
    ASSERT_EQ(entries.size(), 6U);
    const std::vector<std::string> titles = {"Tallowick", "File", "Edit", "View", "Window", "Help"};
    const std::vector<MenuRole> roles = {MenuRole::none, MenuRole::none,   MenuRole::none,
                                         MenuRole::none, MenuRole::window, MenuRole::help};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].kind, Kind::submenu) << i;
        EXPECT_EQ(entries[i].title, titles[i]);
        EXPECT_EQ(entries[i].role, roles[i]) << titles[i];
        EXPECT_TRUE(entries[i].enabled) << titles[i];
        // Items stay enabled whether or not the first responder can act on them now.
        EXPECT_FALSE(entries[i].autoenables_items) << titles[i];
    }
    EXPECT_TRUE(entries[5].items.empty());  // Help has no items of its own
}

TEST(CocoaMenuPlan, SubmenusHoldTheirItemsInOrder) {
    const auto entries = menu_bar_plan(standard_menu());
    using Words = std::vector<std::string>;
    EXPECT_EQ(shape(entries[0].items), (Words{"about", "-", "services", "-", "hide:",
                                              "hideOtherApplications:", "-", "terminate:"}));
    EXPECT_EQ(shape(entries[1].items), (Words{"performClose:"}));
    EXPECT_EQ(shape(entries[2].items),
              (Words{"undo:", "redo:", "-", "cut:", "copy:", "paste:", "selectAll:"}));
    EXPECT_EQ(shape(entries[3].items), (Words{"toggleFullScreen:"}));
    EXPECT_EQ(shape(entries[4].items),
              (Words{"performMiniaturize:", "performZoom:", "-", "performClose:"}));
}

TEST(CocoaMenuPlan, ApplicationSubmenuCarriesAboutValuesAndAnEmptyServicesMenu) {
    const auto entries = menu_bar_plan(standard_menu());
    const MenuItemPlan& about = entries[0].items[0];
    EXPECT_EQ(about.title, "About Tallowick");
    EXPECT_TRUE(about.action.empty());  // its own target opens the panel
    ASSERT_TRUE(about.about.has_value());
    EXPECT_EQ(about.about->name, "Tallowick");
    EXPECT_EQ(about.about->version, "0.1.0");
    EXPECT_FALSE(about.about->copyright.has_value());

    const MenuItemPlan& services = entries[0].items[2];
    EXPECT_EQ(services.title, "Services");
    EXPECT_TRUE(services.items.empty());  // the system fills it
    EXPECT_TRUE(services.action.empty());
}

TEST(CocoaMenuPlan, WithoutARunningNameTheLabelsHaveNoTrailingSpace) {
    const auto entries = menu_bar_plan(standard_menu(""));
    EXPECT_EQ(entries[0].items[0].title, "About");
    EXPECT_EQ(entries[0].items[4].title, "Hide");
    EXPECT_EQ(entries[0].items[7].title, "Quit");
}

TEST(CocoaMenuPlan, CustomItemsKeepKeyCheckMarkIconAndEnabledState) {
    const auto key = KeyEquivalent::make("k", Modifier::command | Modifier::shift).value();
    const MenuIcon icon{2, 1, std::make_shared<const std::vector<std::uint8_t>>(8, 255)};
    CustomItem checked;
    checked.id = "c1";
    checked.key = 41;
    checked.label = "Dark mode";
    checked.key_equivalent = key;
    checked.checked = true;
    checked.icon = icon;
    CustomItem plain;
    plain.id = "c2";
    plain.key = 42;
    plain.label = "Later";
    plain.enabled = false;
    Submenu nested;
    nested.id = "s";
    nested.title = "More";
    nested.items = {MenuItem{plain}};
    const MenuBar bar{"page", {MenuItem{checked}, MenuItem{nested}}};

    const auto entries = menu_bar_plan(bar);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].kind, Kind::custom);
    EXPECT_EQ(entries[0].custom_key, 41U);
    EXPECT_EQ(entries[0].checked, std::optional<bool>(true));
    EXPECT_EQ(entries[0].key_equivalent, (CocoaKeyEquivalent{"k", (1U << 20) | (1U << 17)}));
    ASSERT_TRUE(entries[0].icon.has_value());
    EXPECT_EQ(entries[0].icon->rgba, icon.rgba);  // shared, not copied
    ASSERT_EQ(entries[1].items.size(), 1U);
    const MenuItemPlan& later = entries[1].items[0];
    EXPECT_EQ(later.custom_key, 42U);
    EXPECT_FALSE(later.enabled);
    EXPECT_FALSE(later.checked.has_value());  // no check mark at all
}

}  // namespace
}  // namespace tallowick::shell::cocoa
