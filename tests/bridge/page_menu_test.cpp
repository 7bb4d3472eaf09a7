// Menus that pages build, in the core: accelerators as pages write them, items shared
// between menus, changes that must not make a menu hold itself, activation, and the menu
// model a port shows.
#include "page_menu.h"

#include <gtest/gtest.h>

#include "default_menu.h"
#include "menu_description.h"

namespace tallowick::shell::bridge {
namespace {

const MenuProductInfo kProduct{
    .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};

MenuBar standard_bar() { return build_default_menu(kProduct, "Tallowick").value(); }

TEST(PageMenuAccelerator, ParsesModifierNamesAndOneKey) {
    struct Case {
        const char* text;
        char key;
        ModifierSet modifiers;
        const char* canonical;
    };
    const Case cases[] = {
        {"Command+Q", 'q', Modifier::command, "Command+Q"},
        {"cmdorctrl+shift+z", 'z', Modifier::command | Modifier::shift, "Command+Shift+Z"},
        {"CommandOrControl+Alt+1", '1', Modifier::command | Modifier::option, "Command+Option+1"},
        {"Ctrl+Option+k", 'k', Modifier::control | Modifier::option, "Control+Option+K"},
        {"Shift+A", 'a', Modifier::shift, "Shift+A"},
        {"x", 'x', {}, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto key = parse_accelerator(c.text);
        ASSERT_TRUE(key.has_value()) << key.error();
        EXPECT_EQ(key->key(), c.key);
        EXPECT_EQ(key->modifiers(), c.modifiers);
        EXPECT_EQ(accelerator_text(*key), c.canonical);
        EXPECT_EQ(parse_accelerator(accelerator_text(*key)), key);
    }
}

TEST(PageMenuAccelerator, RejectsWhatIsNotOneKeyWithKnownModifiers) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "invalid accelerator \"\": it is empty"},
        {"Command+", "invalid accelerator \"Command+\": a part between \"+\" signs is empty"},
        {"+Q", "invalid accelerator \"+Q\": a part between \"+\" signs is empty"},
        {"Command+F1",
         "invalid accelerator \"Command+F1\": the key \"F1\" is not one letter or digit"},
        {"Command+Enter", "the key \"Enter\" is not one letter or digit"},
        {"Command+\xC3\xA4", "is not one letter or digit"},
        {"Hyper+K", "unknown modifier \"Hyper\""},
        {"Command+Cmd+K", "the modifier \"Cmd\" is given twice"},
        {"Command+Q+W", "unknown modifier \"Q\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto key = parse_accelerator(c.text);
        ASSERT_FALSE(key.has_value());
        EXPECT_NE(key.error().find(c.error), std::string::npos) << key.error();
    }
}

class PageMenusTest : public ::testing::Test {
protected:
    PageMenuNodePtr make(PageMenuKind kind, std::string text = "", std::string id = "") {
        PageMenuOptions options;
        options.kind = kind;
        options.text = std::move(text);
        if (!id.empty()) options.id = std::move(id);
        return menus_.make(std::move(options)).value();
    }
    PageMenuNodePtr predefined(PredefinedCommand command, std::string text = "") {
        PageMenuOptions options;
        options.kind = PageMenuKind::predefined;
        options.predefined = command;
        options.text = std::move(text);
        return menus_.make(std::move(options)).value();
    }
    void append(const PageMenuNodePtr& menu, std::vector<PageMenuNodePtr> items) {
        ASSERT_TRUE(menus_.append(menu, items).has_value());
    }
    std::vector<std::string> describe(const PageMenuNodePtr& menu) {
        return testing::describe(menus_.menu_bar(*menu));
    }

    PageMenus menus_{standard_bar()};
};

TEST_F(PageMenusTest, AnItemInTwoMenusShowsEveryChangeInBoth) {
    const auto buy = make(PageMenuKind::item, "Buy", "buy");
    const auto orders = make(PageMenuKind::submenu, "Orders");
    const auto again = make(PageMenuKind::submenu, "Again");
    const auto bar = make(PageMenuKind::menu);
    append(orders, {buy});
    append(again, {buy});
    append(bar, {orders, again});
    int told = 0;
    menus_.observe([&] { ++told; });
    const auto before = menus_.revision();

    ASSERT_TRUE(menus_.set_text(*buy, "Buy more").has_value());
    ASSERT_TRUE(menus_.set_enabled(*buy, false).has_value());
    ASSERT_TRUE(menus_.set_accelerator(*buy, parse_accelerator("Command+B").value()).has_value());
    EXPECT_EQ(describe(bar), (std::vector<std::string>{
                                 "Orders >", "Orders: Buy more | Command-B | page (disabled)",
                                 "Again >", "Again: Buy more | Command-B | page (disabled)"}));
    EXPECT_EQ(told, 3);
    EXPECT_EQ(menus_.revision(), before + 3);
}

TEST_F(PageMenusTest, NoMenuEndsUpInsideItself) {
    const auto outer = make(PageMenuKind::submenu, "Outer");
    const auto inner = make(PageMenuKind::submenu, "Inner");
    const auto bar = make(PageMenuKind::menu);
    append(outer, {inner});
    const auto revision = menus_.revision();
    struct Case {
        const char* name;
        PageMenuNodePtr menu;
        PageMenuNodePtr item;
        const char* error;
    };
    const Case cases[] = {
        {"itself", outer, outer, "a submenu cannot be put inside itself"},
        {"its parent", inner, outer, "a submenu cannot be put inside itself"},
        {"a menu", outer, bar, "a menu cannot be an item of another menu (make a submenu instead)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good item first: a refused call adds none of its items.
        const std::vector<PageMenuNodePtr> items{make(PageMenuKind::separator), c.item};
        const auto sizes = std::pair(outer->items().size(), inner->items().size());
        const auto added = menus_.append(c.menu, items);
        ASSERT_FALSE(added.has_value());
        EXPECT_EQ(added.error(), c.error);
        EXPECT_EQ(std::pair(outer->items().size(), inner->items().size()), sizes);
    }
    EXPECT_EQ(menus_.revision(), revision);
}

// A submenu may appear in many places, so a few objects can stand for a huge menu: each
// submenu holding the one below it twice doubles the menu at every level. Whichever way
// round a page builds it, the change that would go past the bound is refused and nothing
// changes; sharing within the bound is fine.
TEST_F(PageMenusTest, AMenuThatWouldGrowPastItsBoundsIsRefused) {
    const std::string too_many =
        "a menu would hold more than 10000 entries (the items of a submenu count wherever it "
        "appears)";
    const std::string too_deep = "menus would be nested more than 16 levels deep";
    const auto item = make(PageMenuKind::item, "Buy");

    {
        SCOPED_TRACE("doubling, built from the bottom up");
        PageMenuNodePtr below = make(PageMenuKind::submenu, "0");
        append(below, {item});
        int levels = 1;
        for (;; ++levels) {
            const auto level = make(PageMenuKind::submenu, std::to_string(levels));
            const auto added = menus_.append(level, std::vector{below, below});
            if (!added) {
                EXPECT_EQ(added.error(), too_many);
                EXPECT_TRUE(level->items().empty());
                break;
            }
            below = level;
        }
        EXPECT_EQ(levels, 12);  // 12286 entries at that level: 6142 below it, twice, and itself
    }
    {
        SCOPED_TRACE("doubling, built from the top down");
        std::vector<PageMenuNodePtr> levels;
        for (int i = 0; i < 12; ++i) levels.push_back(make(PageMenuKind::submenu));
        for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
            append(levels[i], {levels[i + 1], levels[i + 1]});
        }
        // The bottom level's items reach every level above it at once: two make 8190
        // entries at the top, a third would make 10238.
        append(levels.back(), {item, item});
        const auto revision = menus_.revision();
        const auto added = menus_.append(levels.back(), std::vector{item});
        ASSERT_FALSE(added.has_value());
        EXPECT_EQ(added.error(), too_many);
        EXPECT_EQ(levels.back()->items().size(), 2u);
        EXPECT_EQ(menus_.revision(), revision);
    }
    {
        SCOPED_TRACE("a chain of submenus");
        const auto bar = make(PageMenuKind::menu);
        PageMenuNodePtr outer = make(PageMenuKind::submenu);
        append(bar, {outer});
        for (std::size_t depth = 2; depth < kMaxMenuDepth; ++depth) {
            const auto inner = make(PageMenuKind::submenu);
            append(outer, {inner});
            outer = inner;
        }
        append(outer, {item});  // the bar is now 16 levels deep
        const auto deeper = make(PageMenuKind::submenu);
        append(deeper, {item});
        const auto added = menus_.append(outer, std::vector{deeper});
        ASSERT_FALSE(added.has_value());
        EXPECT_EQ(added.error(), too_deep);
        EXPECT_EQ(outer->items().size(), 1u);
    }
}

TEST_F(PageMenusTest, PositionsAndRemoval) {
    const auto menu = make(PageMenuKind::menu);
    const auto a = make(PageMenuKind::item, "A", "a");
    const auto b = make(PageMenuKind::item, "B", "b");
    const auto c = make(PageMenuKind::item, "C", "c");
    append(menu, {c});
    ASSERT_TRUE(menus_.insert(menu, std::vector{a}, 0).has_value());
    ASSERT_TRUE(menus_.insert(menu, std::vector{b}, 1).has_value());
    const auto ids = [&] {
        std::string text;
        for (const auto& item : menu->items()) text += item->id();
        return text;
    };
    EXPECT_EQ(ids(), "abc");
    EXPECT_EQ(menus_.insert(menu, std::vector{a}, 4).error(),
              "the position 4 is past the end of the menu, which has 3 items");
    EXPECT_EQ(menus_.remove_at(menu, 3).error(),
              "there is no item at position 3: the menu has 3 items");
    EXPECT_EQ(menus_.remove_at(menu, 1).value(), b);
    EXPECT_EQ(menus_.remove(menu, *b).error(), "the item is not in this menu");
    ASSERT_TRUE(menus_.remove(menu, *c).has_value());
    EXPECT_EQ(ids(), "a");
    EXPECT_EQ(menus_.remove_at(a, 0).error(), "an item has no items");
}

TEST_F(PageMenusTest, EachKindOnlyHasWhatItCanShow) {
    const auto menu = make(PageMenuKind::menu);
    const auto separator = make(PageMenuKind::separator);
    const auto item = make(PageMenuKind::item, "Plain");
    const auto copy = predefined(PredefinedCommand::copy);
    EXPECT_EQ(menus_.set_text(*menu, "x").error(), "a menu has no text");
    EXPECT_EQ(menus_.set_enabled(*separator, false).error(),
              "a separator cannot be enabled or disabled");
    EXPECT_EQ(menus_.set_checked(*item, true).error(), "an item has no check mark");
    EXPECT_EQ(menus_.set_icon(*item, nullptr).error(),
              "an item has no icon (make an item of kind \"icon\")");
    EXPECT_EQ(menus_.set_accelerator(*copy, std::nullopt).error(),
              "a predefined item has no accelerator of its own");
    PageMenuOptions no_command{.kind = PageMenuKind::predefined};
    EXPECT_EQ(menus_.make(no_command).error(),
              "a predefined item needs the command it carries out");
    PageMenuOptions empty_id{.kind = PageMenuKind::item, .id = ""};
    EXPECT_EQ(menus_.make(empty_id).error(), "a menu item's id must not be empty");
}

TEST_F(PageMenusTest, ActivationTurnsCheckItemsOverAndTellsTheHandler) {
    std::vector<std::pair<std::string, bool>> heard;
    menus_.set_activation_handler(
        [&](const PageMenuNode& item) { heard.emplace_back(item.id(), item.checked()); });
    PageMenuOptions check{
        .kind = PageMenuKind::check, .id = "alerts", .text = "Alerts", .checked = true};
    const auto alerts = menus_.make(check).value();
    auto off = make(PageMenuKind::item, "Off", "off");
    ASSERT_TRUE(menus_.set_enabled(*off, false).has_value());
    const auto sub = make(PageMenuKind::submenu, "Sub", "sub");
    const auto copy = predefined(PredefinedCommand::copy);
    const auto menu = make(PageMenuKind::menu);
    append(sub, {off});
    append(menu, {alerts, sub, copy});

    EXPECT_TRUE(menus_.activate(alerts->key()));
    EXPECT_TRUE(menus_.activate(*menu, "alerts"));
    // Not items a person can choose for the page: disabled, submenus, predefined commands,
    // unknown keys and ids.
    EXPECT_FALSE(menus_.activate(off->key()));
    EXPECT_FALSE(menus_.activate(sub->key()));
    EXPECT_FALSE(menus_.activate(copy->key()));
    EXPECT_FALSE(menus_.activate(999999));
    EXPECT_FALSE(menus_.activate(*menu, "nobody"));
    EXPECT_EQ(heard,
              (std::vector<std::pair<std::string, bool>>{{"alerts", false}, {"alerts", true}}));

    // An item nothing holds any more is gone.
    const std::uint64_t key = off->key();
    ASSERT_TRUE(menus_.set_enabled(*off, true).has_value());
    ASSERT_TRUE(menus_.remove_at(sub, 0).has_value());
    std::weak_ptr<PageMenuNode> watch = off;
    off.reset();
    ASSERT_TRUE(watch.expired());
    EXPECT_FALSE(menus_.activate(key));
}

TEST_F(PageMenusTest, TheDefaultMenuIsTheStandardMenu) {
    const MenuBar standard = standard_bar();
    const auto menu = menus_.make_default_menu();
    EXPECT_EQ(testing::describe(menus_.menu_bar(*menu)), testing::describe(standard));
    EXPECT_EQ(menus_.find(*menu, kWindowMenuId), menu->items().at(4));
    // Its objects are the page's own: a change shows.
    const auto& file = menu->items().at(1);
    ASSERT_TRUE(menus_.set_text(*file->items().at(0), "Close").has_value());
    EXPECT_EQ(testing::describe(menus_.menu_bar(*menu)).at(10),
              "File: Close | Command-W | performClose:");
}

TEST_F(PageMenusTest, TheModelAPortShows) {
    PageMenuOptions check{.kind = PageMenuKind::check,
                          .id = "c",
                          .text = "R&&D &alerts",
                          .checked = true,
                          .accelerator = parse_accelerator("Command+Shift+A").value()};
    const auto alerts = menus_.make(check).value();
    auto image = std::make_shared<const Image>(Image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
    PageMenuOptions icon{.kind = PageMenuKind::icon, .text = "Chart", .icon = image};
    const auto chart = menus_.make(icon).value();
    const auto about = predefined(PredefinedCommand::about);
    const auto quit = predefined(PredefinedCommand::quit, "Leave");
    const auto sub = make(PageMenuKind::submenu, "Sub");
    append(sub, {alerts, chart, make(PageMenuKind::separator), about, quit});
    const auto menu = make(PageMenuKind::menu);
    append(menu, {sub});

    EXPECT_EQ(
        describe(menu),
        (std::vector<std::string>{
            "Sub >", "Sub: R&D alerts | Shift-Command-A | page (checked)", "Sub: Chart |  | page",
            "Sub: ---", "Sub: About Tallowick | about", "Sub: Leave | Command-Q | terminate:"}));
    const MenuBar bar = menus_.menu_bar(*menu);
    const auto& items = std::get<Submenu>(bar.entries.at(0).kind).items;
    const auto& custom = std::get<CustomItem>(items.at(1).kind);
    EXPECT_EQ(custom.key, chart->key());
    ASSERT_TRUE(custom.icon.has_value());
    // The image's own pixels, not a copy.
    EXPECT_EQ(custom.icon->rgba.get(), &image->rgba);
    EXPECT_EQ(std::get<AboutItem>(items.at(3).kind).about->version, "0.1.0");

    // The snapshot: the page's texts, predefined shortcuts included.
    const PageMenuSnapshot shot = menus_.snapshot(*menu);
    ASSERT_EQ(shot.items.size(), 1u);
    EXPECT_EQ(shot.items[0].items[0].text, "R&&D &alerts");
    EXPECT_EQ(shot.items[0].items[0].accelerator_text, "Command+Shift+A");
    EXPECT_TRUE(shot.items[0].items[0].checked);
    EXPECT_EQ(shot.items[0].items[1].icon, image);
    EXPECT_EQ(shot.items[0].items[4].accelerator_text, "Command+Q");
    EXPECT_EQ(shot.items[0].items[4].predefined, PredefinedCommand::quit);
}

}  // namespace
}  // namespace tallowick::shell::bridge
