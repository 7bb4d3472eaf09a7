#include "label_glob.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tallowick {
namespace {

using namespace std::string_view_literals;

struct GlobCase {
    std::string_view pattern;
    std::string_view label;
    bool matches;
};

TEST(LabelGlob, MatchesAsShellGlobWithBackslashLiteral) {
    const GlobCase cases[] = {
        {"main", "main", true},
        {"main", "Main", false},   // case-sensitive
        {"main", "main2", false},  // whole label, not a prefix
        {"main", "", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"*", ".hidden", true},  // no special leading period
        {"*", "a/b", true},      // "/" is an ordinary character
        {"m?in", "main", true},
        {"m?in", "min", false},
        {"[mn]ain", "nain", true},
        {"[!m]ain", "main", false},
        {"[a-c]x", "bx", true},
        {"main-*", "main-2", true},
        {"main-*", "main", false},
        {"a\\*", "a*", false},  // the backslash escapes nothing
        {"a\\*", "a\\xyz", true},
        {"main", "main\0evil"sv, false},  // no truncation at a NUL byte
        {"main\0*"sv, "main", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(label_matches(c.pattern, c.label), c.matches)
            << "pattern \"" << c.pattern << "\", label \"" << c.label << "\"";
    }
}

}  // namespace
}  // namespace tallowick
