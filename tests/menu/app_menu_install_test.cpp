#include "app_menu_install.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "menu_registry.h"

namespace tallowick::shell {
namespace {

const MenuProductInfo kTallowick{
    .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};

// An application object that keeps what it was given, in call order, and can be told to
// refuse one of the calls.
class RecordingHost : public AppMenuHost {
public:
    enum class Call { main_menu, windows_menu, help_menu };

    std::vector<std::string> calls;
    std::optional<Call> refuse;
    std::function<void()> during_main_menu;

    std::expected<void, MenuError> set_main_menu(const MenuBar& bar) override {
        if (during_main_menu) during_main_menu();
        return record(Call::main_menu, "main " + bar.id);
    }
    std::expected<void, MenuError> set_windows_menu(const Submenu& submenu) override {
        return record(Call::windows_menu, "windows " + submenu.title);
    }
    std::expected<void, MenuError> set_help_menu(const Submenu& submenu) override {
        return record(Call::help_menu, "help " + submenu.title);
    }

private:
    std::expected<void, MenuError> record(Call call, std::string what) {
        if (refuse == call) return std::unexpected(MenuError{"refused: " + what});
        calls.push_back(std::move(what));
        return {};
    }
};

MenuBar default_bar() { return build_default_menu(kTallowick, "Tallowick").value(); }

TEST(InstallAppMenu, SetsTheBarThenTheWindowAndHelpMenus) {
    const MenuBar bar = default_bar();
    RecordingHost host;
    ASSERT_TRUE(install_app_menu(bar, host).has_value());
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"main " + bar.id, "windows Window", "help Help"}));
}

// Bars in which one fixed identifier is missing or names something that is not a submenu.
struct SkipCase {
    const char* name;
    void (*change)(MenuBar&);
    std::vector<std::string> expected_after_main;
    friend void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }
};

class InstallAppMenuSkips : public ::testing::TestWithParam<SkipCase> {};

TEST_P(InstallAppMenuSkips, MissingOrNonSubmenuIdentifiersWithoutAnError) {
    MenuBar bar = default_bar();
    GetParam().change(bar);
    RecordingHost host;
    const auto installed = install_app_menu(bar, host);
    ASSERT_TRUE(installed.has_value()) << installed.error().message;
    std::vector<std::string> expected{"main " + bar.id};
    expected.insert(expected.end(), GetParam().expected_after_main.begin(),
                    GetParam().expected_after_main.end());
    EXPECT_EQ(host.calls, expected);
}

void remove_window(MenuBar& bar) {
    std::erase_if(bar.entries, [](const MenuItem& e) { return item_id(e) == kWindowMenuId; });
}
void remove_help(MenuBar& bar) {
    std::erase_if(bar.entries, [](const MenuItem& e) { return item_id(e) == kHelpMenuId; });
}
void remove_both(MenuBar& bar) { remove_window(bar), remove_help(bar); }
// A plain item carrying the Window identifier stands in for the Window submenu.
void window_id_on_an_item(MenuBar& bar) {
    remove_window(bar);
    auto item = make_standard_item("Minimize", std::nullopt, MenuAction::perform_miniaturize);
    std::get<StandardItem>(item->kind).id = std::string(kWindowMenuId);
    bar.entries.push_back(std::move(*item));
}
void help_id_on_a_separator(MenuBar& bar) {
    remove_help(bar);
    bar.entries.push_back(MenuItem{SeparatorItem{std::string(kHelpMenuId)}});
}
// The Help submenu nested inside File is not an entry of the bar, so it is not found.
void help_nested_in_file(MenuBar& bar) {
    remove_help(bar);
    auto& file = std::get<Submenu>(bar.entries.at(1).kind);
    file.items.push_back(MenuItem{make_submenu("Help", {}, kHelpMenuId).value()});
}

INSTANTIATE_TEST_SUITE_P(
    InstallAppMenu, InstallAppMenuSkips,
    ::testing::Values(
        SkipCase{"window_missing", remove_window, {"help Help"}},
        SkipCase{"help_missing", remove_help, {"windows Window"}},
        SkipCase{"both_missing", remove_both, {}},
        SkipCase{"window_id_on_an_item", window_id_on_an_item, {"help Help"}},
        SkipCase{"help_id_on_a_separator", help_id_on_a_separator, {"windows Window"}},
        SkipCase{"help_nested_in_a_submenu", help_nested_in_file, {"windows Window"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstallAppMenu, StopsAtTheFirstRefusal) {
    const MenuBar bar = default_bar();
    struct Case {
        RecordingHost::Call refused;
        std::vector<std::string> done_before;
    };
    for (const Case& c :
         {Case{RecordingHost::Call::main_menu, {}},
          Case{RecordingHost::Call::windows_menu, {"main " + bar.id}},
          Case{RecordingHost::Call::help_menu, {"main " + bar.id, "windows Window"}}}) {
        RecordingHost host;
        host.refuse = c.refused;
        const auto installed = install_app_menu(bar, host);
        ASSERT_FALSE(installed.has_value());
        EXPECT_EQ(installed.error().message.rfind("refused: ", 0), 0U);
        EXPECT_EQ(host.calls, c.done_before);
    }
}

TEST(SetUpApplicationMenu, KeepsTheInstalledBarAsTheApplicationMenu) {
    RecordingHost host;
    MenuRegistry registry;
    // The host reads the registry while installing: this would deadlock if the registry's
    // lock were held across the installation.
    bool registry_empty_while_installing = false;
    host.during_main_menu = [&] {
        registry_empty_while_installing = registry.application_menu() == nullptr;
    };

    const auto id = set_up_application_menu(kTallowick, "Tallowick", host, registry);
    ASSERT_TRUE(id.has_value()) << id.error().message;
    EXPECT_TRUE(registry_empty_while_installing);
    ASSERT_EQ(host.calls.size(), 3U);
    EXPECT_EQ(host.calls.front(), "main " + *id);

    const auto app_menu = registry.application_menu();
    ASSERT_NE(app_menu, nullptr);
    EXPECT_EQ(app_menu->id, *id);
    EXPECT_EQ(registry.find(*id), app_menu);
    EXPECT_NE(find_submenu(*app_menu, kWindowMenuId), nullptr);
}

TEST(SetUpApplicationMenu, LeavesTheRegistryAloneWhenBuildingOrInstallingFails) {
    MenuRegistry registry;
    {
        RecordingHost host;
        MenuProductInfo broken = kTallowick;
        broken.product_name = "\xFF";
        EXPECT_FALSE(set_up_application_menu(broken, "Tallowick", host, registry).has_value());
        EXPECT_TRUE(host.calls.empty()) << "nothing may be installed from a failed build";
    }
    {
        RecordingHost host;
        host.refuse = RecordingHost::Call::help_menu;
        const auto id = set_up_application_menu(kTallowick, "Tallowick", host, registry);
        ASSERT_FALSE(id.has_value());
    }
    EXPECT_EQ(registry.application_menu(), nullptr);
}

TEST(MenuRegistry, ANewApplicationMenuReplacesTheOldOneButBothStayFindable) {
    MenuRegistry registry;
    const MenuBar first = default_bar();
    const MenuBar second = default_bar();
    registry.set_application_menu(first);
    registry.set_application_menu(second);
    EXPECT_EQ(registry.application_menu()->id, second.id);
    ASSERT_NE(registry.find(first.id), nullptr);
    EXPECT_EQ(*registry.find(first.id), first);
    EXPECT_EQ(registry.find("tallowick.no-such-menu"), nullptr);
}

}  // namespace
}  // namespace tallowick::shell
