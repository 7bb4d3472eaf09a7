// The regular-expression engine behind URL Pattern components: ECMAScript semantics
// that the generated expressions and custom groups rely on, its syntax errors, and
// its bounds (no recursion on input length, a step budget against backtracking blowup).

#include "regexp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowick::url::pattern {
namespace {

constexpr const char* unset = "<unset>";

struct MatchCase {
    const char* name;
    const char* source;
    bool ignore_case;
    std::string input;
    bool matches;
    std::vector<std::string> groups;  // groups 1..n when matching; "<unset>" if not taken
};

const MatchCase match_cases[] = {
    {"LazyThenGreedy", "^(a+?)(a*)$", false, "aaa", true, {"a", "aa"}},
    {"GreedyBacktracks", "^(.*)\\.example\\.com$", false, "a.b.example.com", true, {"a.b"}},
    {"AlternativesInOrder", "^(a|ab)(c|bcd)(d*)$", false, "abcd", true, {"a", "bcd", ""}},
    {"EmptyIterationFails", "^(a*)*$", false, "", true, {unset}},
    {"CapturesResetPerIteration", "^(?:(a)|b)+$", false, "ab", true, {unset}},
    {"Backreference", "^(a+)-\\1$", false, "aa-aa", true, {"aa"}},
    {"BackreferenceMismatch", "^(a+)-\\1$", false, "aa-a", false, {}},
    {"NamedBackreference", "^(?<x>b)\\k<x>$", false, "bb", true, {"b"}},
    {"Lookahead", "^(?=.*z)a.*$", false, "abz", true, {}},
    {"LookaheadFails", "^(?=.*z)a.*$", false, "ab", false, {}},
    {"NegativeLookahead", "^(?!admin$)([a-z]+)$", false, "admin", false, {}},
    {"NegativeLookaheadPasses",
     "^(?!admin$)([a-z]+)$",
     false,
     "administrator",
     true,
     {"administrator"}},
    {"Lookbehind", "^.*(?<=\\.png)$", false, "x.png", true, {}},
    {"LookbehindFails", "^.*(?<=\\.png)$", false, "x.jpg", false, {}},
    {"LookbehindMatchesRightToLeft", "^.*(?<=(\\d+))$", false, "ab123", true, {"123"}},
    {"NegativeLookbehindUndoesCaptures", "^(?<!(a))b$", false, "b", true, {unset}},
    {"CountedRange", "^a{2,3}$", false, "aaa", true, {}},
    {"CountedRangeTooMany", "^a{2,3}$", false, "aaaa", false, {}},
    {"LazyCounted", "^(a{1,3}?)(a*)$", false, "aaa", true, {"a", "aa"}},
    {"ClassIntersection", "^[\\d&&[0-1]]$", false, "1", true, {}},
    {"ClassIntersectionExcludes", "^[\\d&&[0-1]]$", false, "2", false, {}},
    {"ClassSubtraction", "^[[a-z]--[aeiou]]+$", false, "bcd", true, {}},
    {"ClassSubtractionExcludes", "^[[a-z]--[aeiou]]+$", false, "abc", false, {}},
    {"NegatedEmptyClassMatchesAnything", "^[^]$", false, "\n", true, {}},
    {"EmptyClassMatchesNothing", "^[]?$", false, "", true, {}},
    {"DotIsOneCodePoint", "^.$", false, "\xC3\xA9", true, {}},
    {"DotSkipsLineTerminator", "^.$", false, "\n", false, {}},
    {"UnicodeProperty",
     "^\\p{L}+$",
     false,
     "Gr\xC3\xBC\xC3\x9F"
     "e",
     true,
     {}},
    {"NegatedUnicodeProperty", "^\\P{L}$", false, "1", true, {}},
    {"ScriptProperty", "^\\p{Script=Greek}$", false, "\xCE\xB1", true, {}},
    {"IgnoreCaseLetters", "^[a-z]+$", true, "ABC", true, {}},
    {"IgnoreCaseKelvinSign", "^k$", true, "\xE2\x84\xAA", true, {}},
    {"IgnoreCaseBackreference", "^(ab)\\1$", true, "abAB", true, {"ab"}},
    {"CaseSensitiveByDefault", "^abc$", false, "ABC", false, {}},
    {"WordBoundary", "^a\\b-$", false, "a-", true, {}},
    {"NotWordBoundary", "^a\\Bb$", false, "ab", true, {}},
    {"Escapes", "^\\x41\\u0042\\u{43}\\/\\.$", false, "ABC/.", true, {}},
    {"SurrogatePairEscape", "^\\uD83D\\uDEB2$", false, "\xF0\x9F\x9A\xB2", true, {}},
    {"SegmentWildcardShape", "^(?:\\/([^\\/]+?))?$", false, "/x/y", false, {}},
};

class RegexpMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(RegexpMatchTest, MatchesLikeEcmaScript) {
    const MatchCase& c = GetParam();
    auto regexp = Regexp::compile(c.source, c.ignore_case);
    ASSERT_TRUE(regexp.has_value()) << regexp.error().message;
    std::vector<std::int32_t> captures(2 * (regexp->capture_count() + 1), -1);
    const RegexpMatch result = regexp->exec(c.input, captures);
    ASSERT_EQ(result, c.matches ? RegexpMatch::match : RegexpMatch::no_match);
    if (!c.matches) return;
    ASSERT_EQ(regexp->capture_count(), c.groups.size());
    for (std::size_t k = 0; k < c.groups.size(); ++k) {
        const std::int32_t start = captures[2 * (k + 1)], end = captures[2 * (k + 1) + 1];
        const std::string actual = start < 0
                                       ? unset
                                       : c.input.substr(static_cast<std::size_t>(start),
                                                        static_cast<std::size_t>(end - start));
        EXPECT_EQ(actual, c.groups[k]) << "group " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RegexpMatchTest, testing::ValuesIn(match_cases),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             return std::string(info.param.name);
                         });

struct SyntaxErrorCase {
    const char* name;
    std::string source;
};

const SyntaxErrorCase syntax_error_cases[] = {
    {"UnclosedGroup", "(a"},
    {"UnmatchedParenthesis", "a)"},
    {"UnclosedClass", "[a"},
    {"QuantifierOutOfOrder", "a{2,1}"},
    {"LoneBrace", "a{"},
    {"NothingToRepeat", "*a"},
    {"IdentityEscapeOfLetter", "\\m"},
    {"UnknownGroupSyntax", "(?R)"},
    {"BackreferenceToMissingGroup", "(a)\\2"},
    {"NamedReferenceToMissingGroup", "\\k<x>"},
    {"DuplicateGroupName", "(?<x>a)(?<x>b)"},
    {"QuantifiedLookahead", "(?=a)*"},
    {"ClassEscapeInRange", "[a-\\d]"},
    {"UnescapedSyntaxCharacterInClass", "[(]"},
    {"UnescapedSlashInClass", "[^/]"},
    {"TripleAmpersand", "[a&&&b]"},
    {"MixedSetOperations", "[a&&b--c]"},
    {"ReservedDoublePunctuator", "[a!!b]"},
    {"ControlEscapeWithoutLetter", "\\c1"},
    {"CodePointOutOfRange", "\\u{110000}"},
    {"OctalEscape", "\\01"},
    {"UnknownProperty", "\\p{NotAProperty}"},
    {"MultiCharacterClassString", "[\\q{ab}]"},
    {"NestedTooDeeply", std::string(200, '(') + std::string(200, ')')},
    {"TooLargeWhenExpanded", "(?:a{1000}){1000}"},
};

class RegexpSyntaxErrorTest : public testing::TestWithParam<SyntaxErrorCase> {};

TEST_P(RegexpSyntaxErrorTest, IsRejectedWithAMessage) {
    auto regexp = Regexp::compile(GetParam().source, false);
    ASSERT_FALSE(regexp.has_value());
    EXPECT_FALSE(regexp.error().message.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RegexpSyntaxErrorTest, testing::ValuesIn(syntax_error_cases),
                         [](const testing::TestParamInfo<SyntaxErrorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RegexpBounds, LongInputsDoNotRecurse) {
    // A 200 000-character component, deeper than a matcher that recursed per character
    // could go on an 8 MiB stack: the machine's backtracking stack is on the heap.
    const std::string input(200'000, 'a');
    for (const char* source : {"^(.*)$", "^(?:a|b)*$", "^([^\\/]+?)$"}) {
        auto regexp = Regexp::compile(source, false);
        ASSERT_TRUE(regexp.has_value()) << source;
        EXPECT_EQ(regexp->exec(input), RegexpMatch::match) << source;
    }
}

TEST(RegexpBounds, CatastrophicBacktrackingStopsAtTheBudget) {
    auto regexp = Regexp::compile("^(a|a)*b$", false);
    ASSERT_TRUE(regexp.has_value());
    EXPECT_EQ(regexp->exec(std::string(40, 'a')), RegexpMatch::budget_exhausted);
    // The budget is per call: the next exec starts afresh.
    EXPECT_EQ(regexp->exec("aab"), RegexpMatch::match);
}

}  // namespace
}  // namespace tallowick::url::pattern
