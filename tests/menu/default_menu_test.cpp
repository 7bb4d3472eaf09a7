#include "default_menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "menu_description.h"

namespace tallowick::shell {
namespace {

using testing::describe;

const MenuProductInfo kTallowick{
    .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};

MenuBar build(const MenuProductInfo& product, std::string_view running_name) {
    auto bar = build_default_menu(product, running_name);
    EXPECT_TRUE(bar.has_value()) << bar.error().message;
    return bar.value_or(MenuBar{});
}

const Submenu& submenu_at(const MenuBar& bar, std::size_t index) {
    return std::get<Submenu>(bar.entries.at(index).kind);
}

TEST(DefaultMenu, MatchesTheStandardMenuTable) {
    const std::vector<std::string> expected = {
        "Tallowick >",
        "Tallowick: About Tallowick | about",
        "Tallowick: ---",
        "Tallowick: Services | services",
        "Tallowick: ---",
        "Tallowick: Hide Tallowick | Command-H | hide:",
        "Tallowick: Hide Others | Option-Command-H | hideOtherApplications:",
        "Tallowick: ---",
        "Tallowick: Quit Tallowick | Command-Q | terminate:",
        "File >",
        "File: Close Window | Command-W | performClose:",
        "Edit >",
        "Edit: Undo | Command-Z | undo:",
        "Edit: Redo | Shift-Command-Z | redo:",
        "Edit: ---",
        "Edit: Cut | Command-X | cut:",
        "Edit: Copy | Command-C | copy:",
        "Edit: Paste | Command-V | paste:",
        "Edit: Select All | Command-A | selectAll:",
        "View >",
        "View: Toggle Full Screen | Control-Command-F | toggleFullScreen:",
        "Window >",
        "Window: Minimize | Command-M | performMiniaturize:",
        "Window: Zoom |  | performZoom:",
        "Window: ---",
        "Window: Close Window | Command-W | performClose:",
        "Help >",
    };
    EXPECT_EQ(describe(build(kTallowick, "Tallowick")), expected);
}

TEST(DefaultMenu, RedoKeepsTheLowerCaseKeyAndAddsShift) {
    const MenuBar bar = build(kTallowick, "Tallowick");
    const auto& redo = std::get<StandardItem>(submenu_at(bar, 2).items.at(1).kind);
    ASSERT_TRUE(redo.key_equivalent.has_value());
    EXPECT_EQ(redo.key_equivalent->key(), 'z');
    EXPECT_EQ(redo.key_equivalent->modifiers(), Modifier::shift | Modifier::command);
}

TEST(DefaultMenu, BothCloseWindowItemsShareCommandWAndTheCloseAction) {
    const MenuBar bar = build(kTallowick, "Tallowick");
    const auto& from_file = std::get<StandardItem>(submenu_at(bar, 1).items.at(0).kind);
    const auto& from_window = std::get<StandardItem>(submenu_at(bar, 4).items.at(3).kind);
    for (const StandardItem* item : {&from_file, &from_window}) {
        EXPECT_EQ(item->label, "Close Window");
        EXPECT_EQ(item->action, MenuAction::perform_close);
        EXPECT_EQ(item->key_equivalent, KeyEquivalent::make("w", Modifier::command).value());
    }
    EXPECT_NE(from_file.id, from_window.id);
}

TEST(DefaultMenu, EverySubmenuAndItemIsEnabledWithoutAutomaticEnabling) {
    const MenuBar bar = build(kTallowick, "Tallowick");
    for (const MenuItem& entry : bar.entries) {
        const auto& submenu = std::get<Submenu>(entry.kind);
        EXPECT_TRUE(submenu.enabled) << submenu.title;
        EXPECT_FALSE(submenu.automatic_enabling) << submenu.title;
    }
    // The table rendering marks any disabled item, so no line may carry the mark.
    for (const std::string& line : describe(bar)) {
        EXPECT_EQ(line.find("(disabled)"), std::string::npos) << line;
    }
}

TEST(DefaultMenu, WindowAndHelpCarryTheFixedIdentifiersAndEverythingElseAUniqueOne) {
    const MenuBar first = build(kTallowick, "Tallowick");
    const MenuBar second = build(kTallowick, "Tallowick");

    ASSERT_NE(find_submenu(first, kWindowMenuId), nullptr);
    EXPECT_EQ(find_submenu(first, kWindowMenuId)->title, "Window");
    ASSERT_NE(find_submenu(first, kHelpMenuId), nullptr);
    EXPECT_EQ(find_submenu(first, kHelpMenuId)->title, "Help");
    EXPECT_TRUE(find_submenu(first, kHelpMenuId)->items.empty());

    // Generated identifiers are unique across both bars (they key the registry of menus)
    // and never collide with the fixed ones.
    std::set<std::string> generated;
    for (const MenuBar* bar : {&first, &second}) {
        ASSERT_TRUE(generated.insert(bar->id).second) << bar->id;
        for (const MenuItem& entry : bar->entries) {
            const auto& submenu = std::get<Submenu>(entry.kind);
            if (submenu.id != kWindowMenuId && submenu.id != kHelpMenuId) {
                EXPECT_TRUE(generated.insert(submenu.id).second) << submenu.id;
            }
            for (const MenuItem& item : submenu.items) {
                EXPECT_TRUE(generated.insert(item_id(item)).second) << item_id(item);
            }
        }
    }
    EXPECT_FALSE(generated.contains(std::string(kWindowMenuId)));
    EXPECT_FALSE(generated.contains(std::string(kHelpMenuId)));
}

struct NameBearingCase {
    const char* name;
    std::string_view running_name;
    std::string_view about;
    std::string_view hide;
    std::string_view quit;
    friend void PrintTo(const NameBearingCase& c, std::ostream* os) { *os << c.name; }
};

class NameBearingLabels : public ::testing::TestWithParam<NameBearingCase> {};

TEST_P(NameBearingLabels, FollowTheRunningApplicationsName) {
    const NameBearingCase& c = GetParam();
    const Submenu application = submenu_at(build(kTallowick, c.running_name), 0);
    EXPECT_EQ(std::get<AboutItem>(application.items.at(0).kind).label, c.about);
    EXPECT_EQ(std::get<StandardItem>(application.items.at(4).kind).label, c.hide);
    EXPECT_EQ(std::get<StandardItem>(application.items.at(7).kind).label, c.quit);
}

INSTANTIATE_TEST_SUITE_P(
    DefaultMenu, NameBearingLabels,
    ::testing::Values(
        NameBearingCase{"plain", "Tallowick", "About Tallowick", "Hide Tallowick",
                        "Quit Tallowick"},
        NameBearingCase{"empty", "", "About", "Hide", "Quit"},
        NameBearingCase{"only_white_space", " \t\u00A0\u3000", "About", "Hide", "Quit"},
        NameBearingCase{"trailing_unicode_space", "Tallowick\u2003\u0085", "About Tallowick",
                        "Hide Tallowick", "Quit Tallowick"},
        // Only the ends are trimmed: white space inside the joined label stays.
        NameBearingCase{"leading_space", " Tallowick", "About  Tallowick", "Hide  Tallowick",
                        "Quit  Tallowick"},
        // U+200B ZERO WIDTH SPACE is not Unicode white space.
        NameBearingCase{"zero_width_space", "\u200B", "About \u200B", "Hide \u200B", "Quit \u200B"},
        NameBearingCase{"double_ampersand", "Tick && Tock", "About Tick & Tock", "Hide Tick & Tock",
                        "Quit Tick & Tock"},
        NameBearingCase{"single_ampersand", "Tick&Tock", "About TickTock", "Hide TickTock",
                        "Quit TickTock"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultMenu, ProductNameTitleLosesMnemonicAmpersands) {
    MenuProductInfo product = kTallowick;
    product.product_name = "R&&D &Tools";
    EXPECT_EQ(submenu_at(build(product, "Tallowick"), 0).title, "R&D Tools");
}

TEST(DefaultMenu, AboutItemCarriesNameAndVersionOnly) {
    const MenuBar bar = build(kTallowick, "Tallowick");
    const auto& about = std::get<AboutItem>(submenu_at(bar, 0).items.at(0).kind);
    AboutInfo expected;
    expected.name = "Tallowick";
    expected.version = "0.1.0";
    EXPECT_EQ(about.about, expected);
    EXPECT_EQ(about_panel_options(about.about),
              (std::vector{AboutPanelOption::name, AboutPanelOption::version}));
}

TEST(DefaultMenu, AboutInfoTakesCopyrightAndPublisherWhenTheProductHasThem) {
    MenuProductInfo product = kTallowick;
    product.copyright = "(c) Example";
    product.publisher = "Example Ltd";
    const auto info = make_about_info(product);
    ASSERT_TRUE(info.has_value()) << info.error().message;
    EXPECT_EQ(info->copyright, "(c) Example");
    EXPECT_EQ(info->authors, std::vector<std::string>{"Example Ltd"});
}

struct InvalidTextCase {
    const char* name;
    MenuProductInfo product;
    std::string_view running_name;
    std::string_view error_mentions;
    friend void PrintTo(const InvalidTextCase& c, std::ostream* os) { *os << c.name; }
};

class InvalidText : public ::testing::TestWithParam<InvalidTextCase> {};

TEST_P(InvalidText, FailsTheBuildWithTheFirstError) {
    const InvalidTextCase& c = GetParam();
    const auto bar = build_default_menu(c.product, c.running_name);
    ASSERT_FALSE(bar.has_value());
    EXPECT_NE(bar.error().message.find(c.error_mentions), std::string::npos) << bar.error().message;
}

MenuProductInfo with(MenuProductInfo product, std::string MenuProductInfo::*field,
                     std::string value) {
    product.*field = std::move(value);
    return product;
}

INSTANTIATE_TEST_SUITE_P(
    DefaultMenu, InvalidText,
    ::testing::Values(
        InvalidTextCase{"running_name", kTallowick, "Tallo\xFFwick", "\"About\" label"},
        InvalidTextCase{"product_name",
                        with(kTallowick, &MenuProductInfo::product_name, "Tallo\xC0\xAFwick"),
                        "Tallowick", "submenu title"},
        InvalidTextCase{"package_version",
                        with(kTallowick, &MenuProductInfo::package_version, "0.1.\xED\xA0\x80"),
                        "Tallowick", "About panel's version"},
        // The About values are made first, so their error wins over the label's.
        InvalidTextCase{"about_before_labels",
                        with(kTallowick, &MenuProductInfo::package_name, "\x80"), "\xFF",
                        "About panel's name"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowick::shell
