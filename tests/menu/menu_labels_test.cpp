#include "menu_labels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "utf8.h"

namespace tallowick::shell {
namespace {

struct AmpersandCase {
    const char* name;
    std::string_view input;
    std::string_view expected;
    friend void PrintTo(const AmpersandCase& c, std::ostream* os) { *os << c.name; }
};

class RemoveAmpersands : public ::testing::TestWithParam<AmpersandCase> {};

TEST_P(RemoveAmpersands, KeepsOneForEachPairAndDropsTheRest) {
    EXPECT_EQ(remove_ampersands(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(MenuLabels, RemoveAmpersands,
                         ::testing::Values(AmpersandCase{"none", "Select All", "Select All"},
                                           AmpersandCase{"pair", "R&&D", "R&D"},
                                           AmpersandCase{"single", "&File", "File"},
                                           AmpersandCase{"lone", "&", ""},
                                           AmpersandCase{"trailing_single", "Save&", "Save"},
                                           // Pairs are taken left to right: "&&" then a lone "&".
                                           AmpersandCase{"three", "a&&&b", "a&b"},
                                           AmpersandCase{"four", "&&&&", "&&"},
                                           AmpersandCase{"mixed", "&x&&y&", "x&y"},
                                           AmpersandCase{"multibyte_kept", "Caf\u00E9 && T\u00E9",
                                                         "Caf\u00E9 & T\u00E9"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TrimCase {
    const char* name;
    std::string_view input;
    std::string_view expected;
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }
};

class TrimUnicodeWhiteSpace : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimUnicodeWhiteSpace, RemovesWhiteSpaceAtBothEndsOnly) {
    const auto trimmed = trim_unicode_white_space(GetParam().input);
    ASSERT_TRUE(trimmed.has_value()) << trimmed.error().message;
    EXPECT_EQ(*trimmed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    MenuLabels, TrimUnicodeWhiteSpace,
    ::testing::Values(TrimCase{"empty", "", ""}, TrimCase{"ascii", " \t\n\v\f\rA B\r\n", "A B"},
                      TrimCase{"next_line_and_no_break_space", "\u0085\u00A0A\u00A0", "A"},
                      TrimCase{"ogham_and_general_punctuation_spaces",
                               "\u1680\u2000\u200A\u2028\u2029\u202F\u205FA\u3000", "A"},
                      TrimCase{"only_white_space", "\u3000 \u2009", ""},
                      // Not White_Space: zero width space, word joiner, byte order mark.
                      TrimCase{"format_characters_kept", "\u200BA\u2060\uFEFF",
                               "\u200BA\u2060\uFEFF"},
                      TrimCase{"non_bmp_kept", " \U0001F600 ", "\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
    const char* name;
    std::string_view input;
    bool valid;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, AcceptsOnlyWellFormedSequences) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(utf8::is_valid(c.input), c.valid);
    EXPECT_EQ(trim_unicode_white_space(c.input).has_value(), c.valid);
}

INSTANTIATE_TEST_SUITE_P(MenuLabels, Utf8Validity,
                         ::testing::Values(Utf8Case{"ascii", "Tallowick", true},
                                           Utf8Case{"two_three_four_bytes",
                                                    "\u00E9\u20AC\U0010FFFF", true},
                                           Utf8Case{"lone_continuation", "\x80", false},
                                           Utf8Case{"overlong_slash", "\xC0\xAF", false},
                                           Utf8Case{"overlong_three_byte", "\xE0\x80\xAF", false},
                                           Utf8Case{"surrogate", "\xED\xA0\x80", false},
                                           Utf8Case{"above_max", "\xF4\x90\x80\x80", false},
                                           Utf8Case{"truncated_at_end", "ab\xE2\x82", false},
                                           Utf8Case{"bad_continuation", "\xE2(\xA1", false},
                                           Utf8Case{"invalid_lead", "\xFF", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuLabels, NameBearingLabelTrimsTheJoinedText) {
    EXPECT_EQ(name_bearing_label("Quit", "Tallowick").value(), "Quit Tallowick");
    EXPECT_EQ(name_bearing_label("Quit", "").value(), "Quit");
    EXPECT_EQ(name_bearing_label("Quit", "\u2003").value(), "Quit");
}

TEST(MenuLabels, NameBearingLabelRejectsAnInvalidName) {
    const auto label = name_bearing_label("Hide", "\xC3");
    ASSERT_FALSE(label.has_value());
    EXPECT_NE(label.error().message.find("\"Hide\""), std::string::npos) << label.error().message;
}

}  // namespace
}  // namespace tallowick::shell
