// Key equivalents as an NSMenuItem carries them, for single keys and the standard menu.
#include "accelerator.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "default_menu.h"
#include "menu_plan.h"

namespace tallowick::shell::cocoa {
namespace {

// NSEventModifierFlags as AppKit documents them.
constexpr std::uint64_t kShift = 131072;
// Each flag is a single bit, so masks combine with |: Shift and Command give 131072 + 1048576 =
// 1179648.
constexpr std::uint64_t kControl = 262144;
constexpr std::uint64_t kOption = 524288;
constexpr std::uint64_t kCommand = 1048576;

struct KeyCase {
    const char* name;
    char key;
    ModifierSet modifiers;
    std::string expected_key;
    std::uint64_t expected_mask;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class CocoaKeyEquivalentCase : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CocoaKeyEquivalentCase, KeepsTheKeyLowerCaseAndMapsEachModifierToItsFlag) {
    const KeyCase& c = GetParam();
    // Builds a one-character string from the char. The result is optional, so it is asserted
    // before being dereferenced.
    const auto key = KeyEquivalent::make(std::string(1, c.key), c.modifiers);
    ASSERT_TRUE(key.has_value());
    const auto cocoa = cocoa_key_equivalent(*key);
    EXPECT_EQ(cocoa.key, c.expected_key);
    EXPECT_EQ(cocoa.modifier_mask, c.expected_mask);
}

// The lambda turns each case's name into part of the test's name, so names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    MenuKeys, CocoaKeyEquivalentCase,
    ::testing::Values(
        KeyCase{"quit", 'q', Modifier::command, "q", kCommand},
        // Shift stays a modifier: an upper-case "Z" would add Shift a second time.
        KeyCase{"redo", 'z', Modifier::shift | Modifier::command, "z", kShift | kCommand},
        KeyCase{"hide_others", 'h', Modifier::option | Modifier::command, "h", kOption | kCommand},
        // Full screen keeps its own key on macOS (no F11 as on Linux).
        KeyCase{"full_screen", 'f', Modifier::control | Modifier::command, "f",
                kControl | kCommand},
        KeyCase{"all_four", '1',
                Modifier::shift | Modifier::control | Modifier::option | Modifier::command, "1",
                kShift | kControl | kOption | kCommand},
        KeyCase{"no_modifiers", 'm', ModifierSet{}, "m", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An item without a shortcut still gets a value to hand to AppKit: an empty key and a zero mask.
TEST(CocoaKeyEquivalentNone, IsAnEmptyKeyWithNoModifiers) {
    EXPECT_EQ(cocoa_key_equivalent(std::nullopt), (CocoaKeyEquivalent{"", 0}));
}

// Every key of the standard menu as AppKit gets it, by the item's action message.
TEST(CocoaKeyEquivalentMenu, StandardMenuKeysAreThoseOfTheMacMenu) {
    const MenuProductInfo product{
        .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};
    const auto bar = build_default_menu(product, "Tallowick");
    ASSERT_TRUE(bar.has_value());
    // Keyed by action, so two items that send the same action would have to share one key
    // equivalent. performZoom: is listed with an empty key because it is a command without a
    // shortcut.
    const std::map<std::string, CocoaKeyEquivalent> expected = {
        {"hide:", {"h", kCommand}},
        {"hideOtherApplications:", {"h", kOption | kCommand}},
        {"terminate:", {"q", kCommand}},
        {"performClose:", {"w", kCommand}},
        {"undo:", {"z", kCommand}},
        {"redo:", {"z", kShift | kCommand}},
        {"cut:", {"x", kCommand}},
        {"copy:", {"c", kCommand}},
        {"paste:", {"v", kCommand}},
        {"selectAll:", {"a", kCommand}},
        {"toggleFullScreen:", {"f", kControl | kCommand}},
        {"performMiniaturize:", {"m", kCommand}},
        {"performZoom:", {"", 0}},
    };
    // Collects the actions met, so the comparison works both ways: the lookup fails on an action
    // missing from the table, and the final set comparison fails on a table entry the menu never
    // produced.
    std::set<std::string> seen;
    for (const MenuItemPlan& entry : menu_bar_plan(*bar)) {
        for (const MenuItemPlan& item : entry.items) {
            // Only commands are looked up; entries of another kind have no row in the table.
            if (item.kind != MenuItemPlan::Kind::command) continue;
            seen.insert(item.action);
            const auto found = expected.find(item.action);
            // Must be an ASSERT, since the next line dereferences the iterator, which is not
            // allowed for end().
            ASSERT_NE(found, expected.end()) << item.action;
            EXPECT_EQ(item.key_equivalent, found->second) << item.action;
        }
    }
    std::set<std::string> all;
    for (const auto& entry : expected) all.insert(entry.first);
    EXPECT_EQ(seen, all);
}

}  // namespace
}  // namespace tallowick::shell::cocoa
