// Key equivalents as GTK accelerators, for single keys and for the whole standard menu.
#include "accelerator.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "default_menu.h"
#include "linux_menu.h"

namespace tallowick::shell::gtk {
namespace {

const MenuProductInfo kTallowick{
    .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};

struct AcceleratorCase {
    const char* name;
    char key;
    ModifierSet modifiers;
    std::string_view expected;
    // Defined as a friend so that GoogleTest finds it through the type and prints the row's name
    // when a case fails.
    friend void PrintTo(const AcceleratorCase& c, std::ostream* os) { *os << c.name; }
};

class GtkAccelerator : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(GtkAccelerator, MapsCommandToPrimaryAndFullScreenToF11) {
    const AcceleratorCase& c = GetParam();
    // make can refuse a key, so the result is checked before it is dereferenced.
    const auto key = KeyEquivalent::make(std::string(1, c.key), c.modifiers);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(gtk_accelerator(*key), c.expected);
}

// Command becomes Primary, Option becomes Alt and Control becomes Super. The order of the
// modifiers matters because the text is compared whole: Primary comes first, and Shift comes
// before Super.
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

// Two items on one accelerator would make GTK pick one of them arbitrarily; only the two
// Close Window items, which do the same thing, may share theirs.
TEST(LinuxMenu, NoTwoDifferentCommandsShareAnAccelerator) {
    // value() throws if the menu cannot be built, which fails the test here.
    const MenuBar bar = linux_menu_bar(build_default_menu(kTallowick, "Tallowick").value());
    std::map<std::string, MenuAction> action_of;
    for (const MenuItem& entry : bar.entries) {
        // std::get throws for an entry that is not a submenu, so the bar may hold nothing else.
        // Items are read one level deep; a nested submenu is skipped below because it is no
        // StandardItem.
        for (const MenuItem& item : std::get<Submenu>(entry.kind).items) {
            const auto* standard = std::get_if<StandardItem>(&item.kind);
            if (standard == nullptr || !standard->key_equivalent) continue;
            // emplace keeps the first action for an accelerator. When the key is already taken,
            // inserted is false and it points to the earlier entry, whose action must then match:
            // the second Close Window passes, another command on the same key would fail.
            const auto [it, inserted] =
                action_of.emplace(gtk_accelerator(*standard->key_equivalent), standard->action);
            EXPECT_TRUE(inserted || it->second == standard->action) << it->first;
        }
    }
    // at() throws for a missing key, so these lines also show that the loop really collected
    // accelerators and did not pass on an empty map.
    EXPECT_EQ(action_of.at("<Primary>w"), MenuAction::perform_close);
    EXPECT_EQ(action_of.at("F11"), MenuAction::toggle_full_screen);
    EXPECT_EQ(action_of.at("<Primary><Shift>z"), MenuAction::redo);
}

}  // namespace
}  // namespace tallowick::shell::gtk
