#include "linux_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "default_menu.h"
#include "menu_description.h"

namespace tallowick::shell {
namespace {

const MenuProductInfo kTallowick{
    .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};

struct AcceleratorCase {
    const char* name;
    char key;
    ModifierSet modifiers;
    std::string_view expected;
    friend void PrintTo(const AcceleratorCase& c, std::ostream* os) { *os << c.name; }
};

class GtkAccelerator : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(GtkAccelerator, MapsCommandToPrimaryAndFullScreenToF11) {
    const AcceleratorCase& c = GetParam();
    const auto key = KeyEquivalent::make(std::string(1, c.key), c.modifiers);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(gtk_accelerator(*key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    LinuxMenu, GtkAccelerator,
    ::testing::Values(
        AcceleratorCase{"quit", 'q', Modifier::command, "<Primary>q"},
        AcceleratorCase{"redo", 'z', Modifier::shift | Modifier::command, "<Primary><Shift>z"},
        AcceleratorCase{"hide_others", 'h', Modifier::option | Modifier::command,
                        "<Primary><Alt>h"},
        AcceleratorCase{"full_screen", 'f', Modifier::control | Modifier::command, "F11"},
        // Only exactly Control-Command-F is the full-screen key.
        AcceleratorCase{"control_f", 'f', Modifier::control, "<Super>f"},
        AcceleratorCase{"shift_control_command_f", 'f',
                        Modifier::shift | Modifier::control | Modifier::command,
                        "<Primary><Shift><Super>f"},
        AcceleratorCase{"control_command_g", 'g', Modifier::control | Modifier::command,
                        "<Primary><Super>g"},
        AcceleratorCase{"no_modifiers", 'm', ModifierSet{}, "m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinuxMenu, LeavesOutHideOthersAndServicesWithoutDoubledSeparators) {
    const MenuBar bar = build_default_menu(kTallowick, "Tallowick").value();
    const std::vector<std::string> application = {
        "Tallowick >",    "Tallowick: About Tallowick | about",
        "Tallowick: ---", "Tallowick: Hide Tallowick | Command-H | hide:",
        "Tallowick: ---", "Tallowick: Quit Tallowick | Command-Q | terminate:",
    };
    const auto full = testing::describe(bar);
    const auto linux = testing::describe(linux_menu_bar(bar));
    EXPECT_EQ(std::vector(linux.begin(), linux.begin() + 6), application);
    // Every other submenu is shown as it is.
    EXPECT_EQ(std::vector(linux.begin() + 6, linux.end()),
              std::vector(full.begin() + 9, full.end()));
}

TEST(LinuxMenu, DropsSeparatorsLeftAtTheEdgesOrNextToEachOther) {
    const auto services = make_services_item("Services").value();
    const auto hide_others =
        make_standard_item("Hide Others", std::nullopt, MenuAction::hide_other_applications)
            .value();
    const auto quit = make_standard_item("Quit", std::nullopt, MenuAction::terminate).value();
    const MenuBar bar{
        "bar",
        {MenuItem{make_submenu("Only macOS", {services, make_separator(), hide_others}).value()},
         MenuItem{make_submenu("Edges", {make_separator(), services, quit, make_separator(),
                                         make_separator()})
                      .value()}}};
    EXPECT_EQ(testing::describe(linux_menu_bar(bar)),
              (std::vector<std::string>{"Only macOS >", "Edges >", "Edges: Quit |  | terminate:"}));
}

TEST(LinuxMenu, TreatsHideAsMinimiseAndEverythingElseAsItsOwnCommand) {
    const MenuBar bar = build_default_menu(kTallowick, "Tallowick").value();
    std::map<std::string, LinuxTreatment> by_label;
    for (const MenuItem& entry : bar.entries) {
        EXPECT_EQ(linux_treatment(entry), LinuxTreatment::same_command);
        for (const MenuItem& item : std::get<Submenu>(entry.kind).items) {
            std::visit(
                [&](const auto& kind) {
                    if constexpr (requires { kind.label; })
                        by_label[kind.label] = linux_treatment(item);
                },
                item.kind);
        }
    }
    EXPECT_EQ(by_label.at("Hide Tallowick"), LinuxTreatment::minimise_window);
    EXPECT_EQ(by_label.at("Hide Others"), LinuxTreatment::left_out);
    EXPECT_EQ(by_label.at("Services"), LinuxTreatment::left_out);
    for (const char* same : {"About Tallowick", "Quit Tallowick", "Close Window", "Undo",
                             "Toggle Full Screen", "Minimize", "Zoom"}) {
        EXPECT_EQ(by_label.at(same), LinuxTreatment::same_command) << same;
    }
}

// Two items on one accelerator would make GTK pick one of them arbitrarily; only the two
// Close Window items, which do the same thing, may share theirs.
TEST(LinuxMenu, NoTwoDifferentCommandsShareAnAccelerator) {
    const MenuBar bar = linux_menu_bar(build_default_menu(kTallowick, "Tallowick").value());
    std::map<std::string, MenuAction> action_of;
    for (const MenuItem& entry : bar.entries) {
        for (const MenuItem& item : std::get<Submenu>(entry.kind).items) {
            const auto* standard = std::get_if<StandardItem>(&item.kind);
            if (standard == nullptr || !standard->key_equivalent) continue;
            const auto [it, inserted] =
                action_of.emplace(gtk_accelerator(*standard->key_equivalent), standard->action);
            EXPECT_TRUE(inserted || it->second == standard->action) << it->first;
        }
    }
    EXPECT_EQ(action_of.at("<Primary>w"), MenuAction::perform_close);
    EXPECT_EQ(action_of.at("F11"), MenuAction::toggle_full_screen);
    EXPECT_EQ(action_of.at("<Primary><Shift>z"), MenuAction::redo);
}

}  // namespace
}  // namespace tallowick::shell
