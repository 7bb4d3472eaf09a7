#include "key_equivalent.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tallowick::shell {
namespace {

TEST(ModifierSet, CombinesAndTestsEachModifierIndependently) {
    const ModifierSet set = Modifier::shift | Modifier::command;
    EXPECT_TRUE(set.contains(Modifier::shift));
    EXPECT_TRUE(set.contains(Modifier::command));
    EXPECT_FALSE(set.contains(Modifier::option));
    EXPECT_FALSE(set.contains(Modifier::control));
    EXPECT_TRUE(ModifierSet{}.empty());
    EXPECT_EQ(set, Modifier::command | Modifier::shift);
    EXPECT_NE(set, ModifierSet(Modifier::command));
}

struct KeyCase {
    const char* name;
    std::string_view key;
    bool accepted;
    std::string_view error_mentions;  // for rejected keys
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class MakeKeyEquivalent : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MakeKeyEquivalent, AcceptsOnlyOneLowerCaseLetterOrDigit) {
    const KeyCase& c = GetParam();
    const auto key = KeyEquivalent::make(c.key, Modifier::command);
    ASSERT_EQ(key.has_value(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(key->key(), c.key.front());
        EXPECT_EQ(key->modifiers(), ModifierSet(Modifier::command));
    } else {
        EXPECT_NE(key.error().message.find(c.error_mentions), std::string::npos)
            << key.error().message;
    }
}

INSTANTIATE_TEST_SUITE_P(KeyEquivalent, MakeKeyEquivalent,
                         ::testing::Values(KeyCase{"lower_case", "z", true, ""},
                                           KeyCase{"first_letter", "a", true, ""},
                                           KeyCase{"digit", "0", true, ""},
                                           KeyCase{"upper_case", "Z", false, "Shift"},
                                           KeyCase{"empty", "", false, "not one"},
                                           KeyCase{"two_letters", "zz", false, "not one"},
                                           KeyCase{"accented", "\u00E9", false, "not one"},
                                           KeyCase{"punctuation", ",", false, "not one"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowick::shell
