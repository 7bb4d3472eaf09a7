// The shell's one UTF-8 decoder: well-formed sequences decode to their code points, and
// each maximal ill-formed prefix becomes one U+FFFD, as the Encoding Standard decodes.

#include "utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_names.h"

namespace tallowick::utf8 {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

struct DecodeCase {
    std::string_view input;
    std::vector<char32_t> code_points;  // what decode_next gives, in order
    bool valid;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.code_points.size(); }
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ForwardsBackwardsAndRepaired) {
    const DecodeCase& c = GetParam();
    std::vector<char32_t> forwards;
    std::string reencoded;
    for (std::size_t at = 0; at < c.input.size();) {
        const char32_t code_point = decode_next(c.input, at);
        forwards.push_back(code_point);
        append(reencoded, code_point);
    }
    EXPECT_EQ(forwards, c.code_points);
    EXPECT_EQ(is_valid(c.input), c.valid);
    EXPECT_EQ(find_invalid(c.input) == std::string_view::npos, c.valid);
    // Repairing gives exactly the decoded code points, encoded again.
    EXPECT_EQ(to_valid(c.input), reencoded);
    std::string repaired = "untouched";
    EXPECT_EQ(repair(c.input, repaired), !c.valid);
    if (c.valid) {
        EXPECT_EQ(repaired, "untouched");
        // Well-formed text decodes the same way backwards.
        std::vector<char32_t> backwards;
        for (std::size_t at = c.input.size(); at > 0;) {
            backwards.insert(backwards.begin(), decode_previous(c.input, at));
        }
        EXPECT_EQ(backwards, c.code_points);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(DecodeCase{"", {}, true},
                      DecodeCase{"Tallowick", {'T', 'a', 'l', 'l', 'o', 'w', 'i', 'c', 'k'}, true},
                      DecodeCase{"\u00E9\u20AC\U0010FFFF", {0xE9, 0x20AC, 0x10FFFF}, true},
                      DecodeCase{"\xEF\xBF\xBD", {0xFFFD}, true},
                      // A lone continuation byte, an impossible lead byte.
                      DecodeCase{"a\x80"
                                 "b",
                                 {'a', 0xFFFD, 'b'},
                                 false},
                      DecodeCase{"\xFF", {0xFFFD}, false},
                      // Overlong forms: C0 and C1 never lead; E0 and F0 need a higher second byte.
                      DecodeCase{"\xC0\xAF", {0xFFFD, 0xFFFD}, false},
                      DecodeCase{"\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}, false},
                      DecodeCase{"\xF0\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}, false},
                      // Surrogates and values above U+10FFFF.
                      DecodeCase{"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, false},
                      DecodeCase{"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, false},
                      // A truncated sequence is one U+FFFD however many of its bytes are there.
                      DecodeCase{"ab\xE2\x82", {'a', 'b', 0xFFFD}, false},
                      DecodeCase{"\xF0\x9F\x98"
                                 "a",
                                 {0xFFFD, 'a'},
                                 false},
                      DecodeCase{"\xE1\x80\x41", {0xFFFD, 'A'}, false}),
    [](const auto& info) {
        return test_support::test_name(info.index, info.param.valid ? "valid" : "ill_formed");
    });

TEST(Utf8DecodePrevious, AByteThatEndsNoSequenceStandsAlone) {
    const std::string_view text = "a\xE2\x82";
    std::size_t at = text.size();
    EXPECT_EQ(decode_previous(text, at), kReplacementCharacter);
    EXPECT_EQ(at, 2U);
    EXPECT_EQ(decode_previous(text, at), kReplacementCharacter);
    EXPECT_EQ(at, 1U);
    EXPECT_EQ(decode_previous(text, at), U'a');
    EXPECT_EQ(at, 0U);
}

TEST(Utf8Repair, KeepsTheWellFormedPartsAroundEachReplacement) {
    std::string out;
    ASSERT_TRUE(repair("\xC3\xA9x\xE2\x82y\xF0\x9F\x98\x80", out));
    EXPECT_EQ(out, "\xC3\xA9x" + std::string(kFffd) + "y\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tallowick::utf8
