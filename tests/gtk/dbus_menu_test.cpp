// A tray icon's menu as the D-Bus menu protocol shows it: the items Linux has no command
// for left out, numbers that stay with their items, the protocol's properties and answers,
// and the change notices for a menu shown again.
#include "dbus_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tallowick::shell::gtk {
namespace {

using bridge::TrayMenu;
using bridge::TrayMenuItem;

// Kind, enabled, checked and action keep their defaults; tests set them afterwards on the returned
// item.
TrayMenuItem item(std::string id, std::string label, std::vector<TrayMenuItem> children = {}) {
    TrayMenuItem made;
    made.id = std::move(id);
    made.label = std::move(label);
    made.children = std::move(children);
    return made;
}

TrayMenuItem separator(std::string id) {
    TrayMenuItem made = item(std::move(id), "");
    made.kind = TrayMenuItem::Kind::separator;
    return made;
}

// Shown as 1 "Open", 2 separator, 3 "Markets" with 4 "BTC_USD" (checked) and 5 "ETH"
// (disabled).
TrayMenu sample_menu() {
    // Both children are finished before the menu is built, because the braces below copy them.
    TrayMenuItem btc = item("btc", "BTC_USD");
    btc.checked = true;
    TrayMenuItem eth = item("eth", "ETH");
    eth.enabled = false;
    return TrayMenu{
        {item("open", "Open"), separator("sep"), item("markets", "Markets", {btc, eth})}};
}

// Lists a node before its children, so the result shows both the order and which nodes a depth
// limit cut off.
std::vector<std::int32_t> ids_of(const DbusMenuLayoutNode& node) {
    std::vector<std::int32_t> ids{node.id};
    for (const auto& child : node.children) {
        for (const std::int32_t id : ids_of(child)) ids.push_back(id);
    }
    return ids;
}

TEST(DbusMenu, PropertiesLeaveOutTheProtocolsDefaults) {
    const DbusMenu menu(sample_menu());
    struct Case {
        std::int32_t id;
        DbusMenuProperties expected;
    };
    // An enabled item has no "enabled" property, an item without a check mark has no toggle
    // properties, and a separator has no label. The root, number 0, has just the property saying
    // that it holds a submenu.
    const Case cases[] = {
        {0, {{"children-display", std::string("submenu")}}},
        {1, {{"label", std::string("Open")}}},
        {2, {{"type", std::string("separator")}}},
        {3, {{"label", std::string("Markets")}, {"children-display", std::string("submenu")}}},
        // A literal underscore is doubled: a single one marks a mnemonic.
        {4,
         {{"label", std::string("BTC__USD")},
          {"toggle-type", std::string("checkmark")},
          {"toggle-state", std::int32_t{1}}}},
        {5, {{"label", std::string("ETH")}, {"enabled", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // find returns a pointer, so an unknown number has to stop the test before the next line
        // dereferences it.
        ASSERT_NE(menu.find(c.id), nullptr);
        EXPECT_EQ(dbus_menu_item_properties(*menu.find(c.id)), c.expected);
    }
    // A list of names narrows the answer. "icon-name" is not set on this item, so it is missing
    // from the answer and does not cause an error.
    EXPECT_EQ(dbus_menu_item_properties(*menu.find(4), {"toggle-state", "icon-name"}),
              (DbusMenuProperties{{"toggle-state", std::int32_t{1}}}));
    // The number is what the protocol uses; model_id leads back to the item in the tray menu.
    EXPECT_EQ(menu.find(4)->model_id, "btc");
}

TEST(DbusMenu, CommandsLinuxLacksAreLeftOutWithTheirSeparators) {
    TrayMenuItem hide_others = item("hide-others", "Hide Others");
    hide_others.action = MenuAction::hide_other_applications;
    TrayMenuItem hide = item("hide", "Hide");
    hide.action = MenuAction::hide;  // shown: the port minimises the window instead
    TrayMenuItem quit = item("quit", "Quit");
    quit.action = MenuAction::terminate;
    // Hide Others goes from both levels. That leaves "a" at the top with nothing above it and "c"
    // alone inside "More", so both separators go too, while "b" still stands between two shown
    // items.
    const DbusMenu menu(TrayMenu{{hide_others, separator("a"), hide, separator("b"),
                                  item("more", "More", {hide_others, separator("c")}), quit}});
    std::vector<std::string> shown;
    // A lambda cannot name itself, so it takes itself as a parameter in order to recurse.
    const auto walk = [&](const auto& self, const DbusMenuItem& node) -> void {
        for (const DbusMenuItem& child : node.children) {
            shown.push_back(child.model_id);
            self(self, child);
        }
    };
    walk(walk, menu.root());
    // "More" is left with no items: it shows as a plain item.
    EXPECT_EQ(shown, (std::vector<std::string>{"hide", "b", "more", "quit"}));
    // After filtering, the root's children are hide, b, more and quit, which puts "More" at index
    // 2. Without children it has no "children-display", so a viewer will not offer an empty
    // submenu.
    EXPECT_EQ(dbus_menu_item_properties(*menu.find(menu.root().children[2].id)),
              (DbusMenuProperties{{"label", std::string("More")}}));
}

TEST(DbusMenu, LayoutFollowsParentAndDepth) {
    const DbusMenu menu(sample_menu());
    struct Case {
        const char* name;
        std::int32_t parent;
        std::int32_t depth;
        std::vector<std::int32_t> ids;  // depth first
    };
    // Depth counts levels below the parent: 0 is the node alone, 1 adds its children, and a
    // negative number has no limit. A depth greater than the tree, as for the leaf, is accepted.
    const Case cases[] = {
        {"everything", 0, -1, {0, 1, 2, 3, 4, 5}},
        {"any negative depth is everything", 0, -7, {0, 1, 2, 3, 4, 5}},
        {"the root alone", 0, 0, {0}},
        {"one level", 0, 1, {0, 1, 2, 3}},
        {"a submenu", 3, -1, {3, 4, 5}},
        {"a leaf", 4, 5, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = menu.layout(c.parent, c.depth, {});
        ASSERT_TRUE(layout) << layout.error();
        EXPECT_EQ(ids_of(*layout), c.ids);
    }
    // The names filter applies to layouts as well: "Markets" loses its "children-display" although
    // its children were asked for.
    auto labels_only = menu.layout(3, 1, {"label"});
    ASSERT_TRUE(labels_only);
    EXPECT_EQ(labels_only->properties, (DbusMenuProperties{{"label", std::string("Markets")}}));
    EXPECT_EQ(menu.layout(42, -1, {}).error(), "there is no menu item with the id 42");
}

TEST(DbusMenu, GroupPropertiesAndSingleProperties) {
    const DbusMenu menu(sample_menu());
    // The answer follows the order of the request, 5 before 1, and not the order of the menu.
    const auto some = menu.group_properties({5, 42, 1}, {"label"});
    ASSERT_EQ(some.size(), 2u);  // the unknown id is left out
    EXPECT_EQ(some[0],
              (std::pair<std::int32_t, DbusMenuProperties>{5, {{"label", std::string("ETH")}}}));
    EXPECT_EQ(some[1].first, 1);
    // The six are the root and the five items of sample_menu.
    EXPECT_EQ(menu.group_properties({}, {}).size(), 6u);  // no ids: every item

    // A property at its default is not stored, so asking for it is an error: item 5 is disabled
    // and answers false, but item 1 is enabled and has no such property.
    EXPECT_EQ(menu.property(5, "enabled"), DbusMenuValue(false));
    EXPECT_EQ(menu.property(1, "enabled").error(), "the menu item 1 has no property \"enabled\"");
    EXPECT_EQ(menu.property(9, "label").error(), "there is no menu item with the id 9");
}

TEST(DbusMenu, ShowingAnotherMenuTellsWhatChanged) {
    // edit changes a fresh copy of sample_menu; the other fields are the notices that showing the
    // copy must produce. removed pairs an item's number with the names of the properties it no
    // longer has.
    struct Case {
        const char* name;
        std::function<void(TrayMenu&)> edit;
        bool layout_updated;
        std::vector<std::int32_t> updated;
        std::vector<std::pair<std::int32_t, std::vector<std::string>>> removed;
    };
    // A change to the items' structure is told by layout_updated alone, with no property notices.
    // A change to properties lists the item in updated, and also in removed when a property has
    // vanished. Unchecking keeps both toggle properties and changes the state, while resetting
    // checked removes them.
    const Case cases[] = {
        {"nothing", [](TrayMenu&) {}, false, {}, {}},
        {"a label", [](TrayMenu& menu) { menu.items[0].label = "Show"; }, false, {1}, {}},
        {"unchecked and disabled",
         [](TrayMenu& menu) {
             // Two edits to one item still give a single entry for number 4.
             menu.items[2].children[0].checked = false;
             menu.items[2].children[0].enabled = false;
         },
         false,
         {4},
         {}},
        {"enabled again: the property goes back to its default",
         [](TrayMenu& menu) { menu.items[2].children[1].enabled = true; },
         false,
         {5},
         {{5, {"enabled"}}}},
        {"no longer a check item",
         [](TrayMenu& menu) { menu.items[2].children[0].checked.reset(); },
         false,
         {4},
         {{4, {"toggle-type", "toggle-state"}}}},
        {"an item added",
         [](TrayMenu& menu) { menu.items.push_back(item("quit", "Quit")); },
         true,
         {},
         {}},
        {"items swapped",
         [](TrayMenu& menu) { std::swap(menu.items[0], menu.items[1]); },
         true,
         {},
         {}},
        {"an item moved into a submenu",
         [](TrayMenu& menu) {
             // The copy has to come before the erase, which moves "markets" from index 2 to index
             // 1.
             menu.items[2].children.push_back(menu.items[0]);
             menu.items.erase(menu.items.begin());
         },
         true,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new menu for each case, so the revision starts at 1 and no numbers carry over from the
        // case before.
        DbusMenu menu(sample_menu());
        TrayMenu next = sample_menu();
        c.edit(next);
        const DbusMenuChange change = menu.show(next);
        EXPECT_EQ(change.layout_updated, c.layout_updated);
        // The revision counts layouts: new labels or check marks leave it at 1.
        EXPECT_EQ(menu.revision(), c.layout_updated ? 2u : 1u);
        std::vector<std::int32_t> updated;
        for (const auto& [id, properties] : change.updated) {
            updated.push_back(id);
            // A notice carries the item's full set of properties, not just those that changed.
            EXPECT_EQ(properties, dbus_menu_item_properties(*menu.find(id)));
        }
        EXPECT_EQ(updated, c.updated);
        EXPECT_EQ(change.removed, c.removed);
    }
}

TEST(DbusMenu, AnItemKeepsItsNumberAcrossChangesAndANewOneGetsAnUnusedOne) {
    DbusMenu menu(sample_menu());
    TrayMenu next = sample_menu();
    next.items.erase(next.items.begin());  // "open" goes
    next.items.insert(next.items.begin(), item("trade", "Trade"));
    ASSERT_TRUE(menu.show(next).layout_updated);
    EXPECT_EQ(menu.root().children[0].model_id, "trade");
    // The numbers 1 to 5 have been given out, so the new item gets 6 although "open", number 1, is
    // no longer shown.
    EXPECT_EQ(menu.root().children[0].id, 6);
    EXPECT_EQ(menu.root().children[2].id, 3);  // "markets" as before
    // An item that comes back has its old number: viewers never see one number stand for
    // two items.
    ASSERT_TRUE(menu.show(sample_menu()).layout_updated);
    EXPECT_EQ(menu.root().children[0].id, 1);
    std::vector<std::int32_t> ids = ids_of(*menu.layout(0, -1, {}));
    // Sorting brings equal numbers together, so adjacent_find reaching the end means that no
    // number is used twice.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(DbusMenu, EventNames) {
    EXPECT_EQ(dbus_menu_event("clicked"), DbusMenuEvent::clicked);
    EXPECT_EQ(dbus_menu_event("opened"), DbusMenuEvent::opened);
    // Names are matched exactly, so "Clicked" with a capital counts as other, and so does the
    // empty string.
    for (const char* notice : {"hovered", "closed", "Clicked", ""}) {
        SCOPED_TRACE(notice);
        EXPECT_EQ(dbus_menu_event(notice), DbusMenuEvent::other);
    }
}

}  // namespace
}  // namespace tallowick::shell::gtk
