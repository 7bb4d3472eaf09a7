#include "semantic_version.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace tallowick {
namespace {

struct ValidCase {
    std::string_view name;
    std::string_view text;
    SemanticVersion expected;
};

void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

class ValidSemanticVersion : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidSemanticVersion, ParsesIntoPartsAndPrintsBackUnchanged) {
    const ValidCase& c = GetParam();
    const auto parsed = SemanticVersion::parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(*parsed, c.expected);
    EXPECT_EQ(to_string(*parsed), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    SemVer, ValidSemanticVersion,
    testing::Values(
        ValidCase{"Shipped", "0.1.0", {0, 1, 0, "", ""}},
        ValidCase{"AllZero", "0.0.0", {0, 0, 0, "", ""}},
        ValidCase{"MultiDigit", "10.20.300", {10, 20, 300, "", ""}},
        ValidCase{"LargestNumbers",
                  "18446744073709551615.0.18446744073709551615",
                  {18446744073709551615u, 0, 18446744073709551615u, "", ""}},
        ValidCase{"PreRelease", "1.0.0-alpha", {1, 0, 0, "alpha", ""}},
        ValidCase{"DottedPreRelease", "1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
        ValidCase{"NumericZeroPreRelease", "1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
        ValidCase{"HyphensInPreRelease", "1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
        ValidCase{"AlphanumericWithLeadingZero", "1.0.0-0a.01b", {1, 0, 0, "0a.01b", ""}},
        ValidCase{"Build", "1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
        ValidCase{"BuildKeepsLeadingZeros", "1.0.0+001.0002", {1, 0, 0, "", "001.0002"}},
        ValidCase{"PreReleaseAndBuild",
                  "1.0.0-beta+exp.sha.5114f85",
                  {1, 0, 0, "beta", "exp.sha.5114f85"}},
        ValidCase{"HyphenFirstInBuild", "1.0.0+-", {1, 0, 0, "", "-"}},
        ValidCase{"HyphenAfterBuildSign", "1.2.3-a+b-c", {1, 2, 3, "a", "b-c"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
    std::string_view name;
    std::string_view text;
    std::string_view message_part;  // the error names what is wrong
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class InvalidSemanticVersion : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidSemanticVersion, IsRejectedWithAReason) {
    const InvalidCase& c = GetParam();
    const auto parsed = SemanticVersion::parse(c.text);
    ASSERT_FALSE(parsed.has_value()) << "accepted as " << to_string(*parsed);
    EXPECT_NE(parsed.error().message.find(c.message_part), std::string::npos)
        << parsed.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    SemVer, InvalidSemanticVersion,
    testing::Values(
        InvalidCase{"Empty", "", "empty"}, InvalidCase{"TwoParts", "1.2", "MAJOR.MINOR.PATCH"},
        InvalidCase{"FourParts", "1.2.3.4", "MAJOR.MINOR.PATCH"},
        InvalidCase{"OnlyDots", "..", "major version is empty"},
        InvalidCase{"EmptyMinor", "1..3", "minor version is empty"},
        InvalidCase{"EmptyPatch", "1.2.", "patch version is empty"},
        InvalidCase{"LeadingZeroMajor", "01.2.3", "major version \"01\" has a leading zero"},
        InvalidCase{"LeadingZeroMinor", "1.02.3", "minor version \"02\" has a leading zero"},
        InvalidCase{"LeadingZeroPatch", "1.2.00", "patch version \"00\" has a leading zero"},
        InvalidCase{"PrefixV", "v1.2.3", "major version \"v1\" is not a number"},
        InvalidCase{"LeadingSpace", " 1.2.3", "is not a number"},
        InvalidCase{"TrailingNewline", "1.2.3\n", "is not a number"},
        InvalidCase{"SignedMinor", "1.+2.3", "MAJOR.MINOR.PATCH"},
        InvalidCase{"MajorOverflow", "18446744073709551616.0.0", "does not fit in 64 bits"},
        InvalidCase{"PatchOverflow", "0.0.99999999999999999999", "does not fit in 64 bits"},
        InvalidCase{"EmptyPreRelease", "1.2.3-", "pre-release part is empty"},
        InvalidCase{"EmptyPreReleaseIdentifier", "1.2.3-alpha..1", "empty identifier"},
        InvalidCase{"TrailingDotPreRelease", "1.2.3-alpha.", "empty identifier"},
        InvalidCase{"LeadingZeroNumericPreRelease", "1.2.3-01",
                    "numeric pre-release identifier \"01\" has a leading zero"},
        InvalidCase{"BadCharacterInPreRelease", "1.2.3-alpha_beta", "character other than"},
        InvalidCase{"NonAsciiInPreRelease", "1.2.3-\xc3\xa9", "character other than"},
        InvalidCase{"EmptyBuild", "1.2.3+", "build metadata is empty"},
        InvalidCase{"EmptyBuildIdentifier", "1.2.3+a..b", "empty identifier"},
        InvalidCase{"SecondPlus", "1.2.3+a+b", "character other than"},
        InvalidCase{"EmptyPreReleaseBeforeBuild", "1.2.3-+b", "pre-release part is empty"},
        InvalidCase{"EmbeddedNul", std::string_view("1.2.3\0", 6), "is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowick
