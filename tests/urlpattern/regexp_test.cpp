// The regular-expression engine behind URL Pattern components: ECMAScript semantics
// that the generated expressions and custom groups rely on ("v" flag syntax, classes
// with strings), its syntax errors, and its bounds (no recursion on input length, step
// and memory budgets that end in a distinct "gave up", memoisation that keeps nested
// quantifiers polynomial).

#include "regexp.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_names.h"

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
    // Exact property names and values.
    {"GeneralCategoryShortName", "^\\p{Lu}$", false, "A", true, {}},
    {"GeneralCategoryLongName", "^\\p{Uppercase_Letter}$", false, "A", true, {}},
    {"GeneralCategoryOtherAlias", "^\\p{digit}+$", false, "42", true, {}},
    {"GeneralCategoryWithName", "^\\p{gc=Lu}$", false, "a", false, {}},
    {"BinaryPropertyLongName", "^\\p{ASCII_Hex_Digit}+$", false, "aF0", true, {}},
    {"BinaryPropertyShortName", "^\\p{AHex}+$", false, "aG", false, {}},
    {"WhiteSpaceAlias", "^\\p{space}$", false, " ", true, {}},
    {"ScriptShortValue", "^\\p{sc=Latn}$", false, "a", true, {}},
    {"ScriptSameShortAndLongName", "^\\p{Script=Thai}$", false, "\xE0\xB8\x81", true, {}},
    {"ScriptExtensions", "^\\p{scx=Hira}$", false, "\xE3\x83\xBC", true, {}},
    // Classes with strings ("v" flag): the longest string first, then a code point,
    // then the empty string.
    {"ClassStringLongestFirst", "^([\\q{a|ab}])(b?)$", false, "ab", true, {"ab", ""}},
    {"ClassStringBacktracksToShorter", "^([\\q{abc|a}])(bc?d)$", false, "abcd", true, {"a", "bcd"}},
    {"ClassStringOrCodePoint", "^[\\q{abc|d}x]+$", false, "abcxdabc", true, {}},
    {"ClassStringIsWholeString", "^[\\q{abc|d}]$", false, "ab", false, {}},
    {"ClassStringEmpty", "^a[\\q{}]b$", false, "ab", true, {}},
    {"ClassStringEmptyLast", "^([\\q{|x}])x$", false, "x", true, {""}},
    {"ClassStringEscapes", "^[\\q{\\x41\\u{42}|\\-}]+$", false, "AB-", true, {}},
    {"ClassStringIgnoreCase", "^[\\q{Abc}]$", true, "aBC", true, {}},
    {"ClassStringInLookbehind", "^.*(?<=[\\q{xyz}])$", false, "axyz", true, {}},
    {"ClassStringInLookbehindFails", "^.*(?<=[\\q{xyz}])$", false, "axy", false, {}},
    {"ClassStringIntersection", "^[\\q{ab|c}&&\\q{ab}]$", false, "ab", true, {}},
    {"ClassStringIntersectionExcludes", "^[\\q{ab|c}&&\\q{ab}]$", false, "c", false, {}},
    {"ClassStringSubtraction", "^[\\q{ab|cd}--\\q{cd}]$", false, "cd", false, {}},
    {"NegatedSingleCodePointStrings", "^[^\\q{a|b}]$", false, "c", true, {}},
    {"NegatedSingleCodePointStringsExclude", "^[^\\q{a|b}]$", false, "a", false, {}},
    {"NegatedIntersectionWithoutStrings", "^[^[\\q{ab}]&&[a-z]]$", false, "a", true, {}},
    {"PropertyOfStringsSequence",
     "^\\p{RGI_Emoji}$",
     false,
     // U+1F468 U+200D U+1F469 U+200D U+1F467: one emoji, five code points.
     "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
     true,
     {}},
    {"PropertyOfStringsSingleCodePoint", "^[\\p{RGI_Emoji}]$", false, "\xF0\x9F\x98\x80", true, {}},
    {"PropertyOfStringsNotText", "^\\p{RGI_Emoji}$", false, "a", false, {}},
    // Nested quantifiers decide in polynomial time, with the captures plain
    // backtracking would give.
    {"NestedQuantifiersDecideNoMatch", "^(?:a+)+c$", false, std::string(5000, 'a'), false, {}},
    {"NestedQuantifiersThenAlternative",
     "^(?:(a+)+c|(a*)b)$",
     false,
     std::string(30, 'a') + "b",
     true,
     {unset, std::string(30, 'a')}},
    {"NestedQuantifiersEmptyIterations",
     "^(?:(a?)+?)+(b)$",
     false,
     std::string(40, 'a') + "b",
     true,
     {"a", "b"}},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class RegexpMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(RegexpMatchTest, MatchesLikeEcmaScript) {
    const MatchCase& c = GetParam();
    auto regexp = Regexp::compile(c.source, c.ignore_case);
    ASSERT_TRUE(regexp.has_value()) << regexp.error().message;
    std::vector<std::int32_t> captures(2 * (regexp->capture_count() + 1), -1);
    const RegexpResult result = regexp->exec(c.input, captures);
    ASSERT_TRUE(result.has_value()) << "gave up after " << result.error().steps << " steps";
    ASSERT_EQ(*result, c.matches ? RegexpMatch::match : RegexpMatch::no_match);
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
    // Property names and values are exact: no case folding, no loose matching.
    {"GeneralCategoryInLowerCase", "\\p{lu}"},
    {"BinaryPropertyInLowerCase", "\\p{ascii}"},
    {"ScriptValueInLowerCase", "\\p{Script=latin}"},
    {"GeneralCategoryValueInLowerCase", "\\p{General_Category=lu}"},
    {"PropertyNameInLowerCase", "\\p{script=Latin}"},
    {"LooselySpelledProperty", "\\p{White Space}"},
    {"BinaryPropertyWithValue", "\\p{ASCII=Yes}"},
    {"PropertyOutsideTheList", "\\p{Hyphen}"},
    {"ScriptOnlyIcuKnows", "\\p{Script=Blis}"},
    {"ScriptCodeOnlyIcuKnows", "\\p{sc=Hans}"},
    {"PropertyOfStringsAsValue", "\\p{Script=RGI_Emoji}"},
    // Properties of strings cannot be negated, nor a class that may hold strings.
    {"NegatedPropertyOfStrings", "\\P{RGI_Emoji}"},
    {"NegatedPropertyOfStringsInClass", "[\\P{Basic_Emoji}]"},
    {"NegatedClassWithPropertyOfStrings", "[^\\p{RGI_Emoji}]"},
    {"NegatedClassWithClassString", "[^\\q{ab}]"},
    {"NegatedClassWithEmptyClassString", "[^\\q{}]"},
    {"NegatedNestedClassWithStrings", "[a[^\\q{a|bc}]]"},
    {"NegatedClassWithStringsSubtracted", "[^\\q{ab}--\\q{ab}]"},
    {"NegatedClassWithStringsInUnion", "[^a\\p{RGI_Emoji_Flag_Sequence}]"},
    // \q{...} is valid only in a class, and its characters follow the class rules.
    {"ClassStringOutsideClass", "\\q{ab}"},
    {"ClassStringUnclosed", "[\\q{ab]"},
    {"ClassStringSyntaxCharacter", "[\\q{a(b}]"},
    {"ClassStringDoublePunctuator", "[\\q{a!!b}]"},
    {"NestedTooDeeply", std::string(200, '(') + std::string(200, ')')},
    {"TooLargeWhenExpanded", "(?:a{1000}){1000}"},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const SyntaxErrorCase& c, std::ostream* os) { *os << c.name; }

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

// Matches that would run away: each must stop with the bound named, never read as a
// match or a non-match. Memoisation rescues nested quantifiers, so these are shapes it
// cannot help: a backreference (which turns it off), and branch points that pile up
// with the input's length.
// The input is that many "a"s, made by the test: GoogleTest copies a parameter several
// times per test it registers, in every run of the program.
struct GiveUpCase {
    const char* name;
    const char* source;
    std::size_t input_length;
    RegexpLimits limits;
    RegexpGaveUp::Bound bound;
};

const GiveUpCase give_up_cases[] = {
    {"BackreferenceExponential", "^(a|a)*\\1b$", 40, RegexpLimits::for_input(40),
     RegexpGaveUp::Bound::steps},
    // Fifty lazy optional iterations leave fifty branch points per character; 1 MB of
    // them would have held about 600 MB before the match could end.
    {"BranchPointsPerCharacterMemory", "(?:(?:b?\?){50}a)*", 1 << 20,
     RegexpLimits::for_input(1 << 20), RegexpGaveUp::Bound::memory},
    {"BranchPointsSmallMemoryBound",
     "(?:(?:b?\?){50}a)*c",
     100'000,
     {100'000'000, 1 << 20},
     RegexpGaveUp::Bound::memory},
    {"BranchPointsStepBound",
     "(?:(?:b?\?){50}a)*c",
     100'000,
     {10'000, 1 << 30},
     RegexpGaveUp::Bound::steps},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

class RegexpGivesUp : public testing::TestWithParam<GiveUpCase> {};

TEST_P(RegexpGivesUp, AtItsBoundAndSaysWhich) {
    const GiveUpCase& c = GetParam();
    auto regexp = Regexp::compile(c.source, false);
    ASSERT_TRUE(regexp.has_value()) << regexp.error().message;
    const std::string input(c.input_length, 'a');
    const RegexpResult result = regexp->exec(input, {}, c.limits);
    ASSERT_FALSE(result.has_value()) << "decided: " << (*result == RegexpMatch::match);
    EXPECT_EQ(result.error().bound, c.bound);
    if (c.bound == RegexpGaveUp::Bound::steps) {
        EXPECT_EQ(result.error().steps, c.limits.max_steps + 1);
    } else {
        EXPECT_LE(result.error().steps, c.limits.max_steps);
        EXPECT_GT(result.error().bytes, c.limits.max_bytes / 2);
    }
    // What the match held beyond the kept scratch is released afterwards.
    EXPECT_LE(Regexp::thread_scratch_bytes(), Regexp::kept_scratch_bytes);
    // The budgets are per call: the next match starts afresh.
    const RegexpResult again = regexp->exec("aab", {}, c.limits);
    ASSERT_TRUE(again.has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, RegexpGivesUp, testing::ValuesIn(give_up_cases),
                         [](const testing::TestParamInfo<GiveUpCase>& info) {
                             return std::string(info.param.name);
                         });

// Memoisation must not change any answer or capture: the same matches with and
// without it, on inputs long enough for it to start.
struct MemoCase {
    const char* source;
    std::string input;
};

// Each first alternative fails after exponentially many paths of plain backtracking
// (hundreds of thousands to millions of steps), past the point where memoisation starts.
const MemoCase memo_cases[] = {
    {"^(?:(a+)+c|(a*)b)$", std::string(16, 'a') + "b"},
    {"^(?:(a|aa)*c|(a+)b)$", std::string(24, 'a') + "b"},
    // Empty iterations: branch points where a quantifier's iteration began are not
    // memoised.
    {"^(?:(?:(a?)+?)+b|(a*)c)$", std::string(10, 'a') + "c"},
    {"^(?:(?:(?:a|)*b?)*d|(a*)c)$", std::string(14, 'a') + "c"},
    // Lookarounds, whose own branch points are not memoised.
    {"^(?:(?:x|(?=a)a|a)*d|(a*)b)$", std::string(16, 'a') + "b"},
    {"^(?:((?:a|aa)*?)(?<=a)(a*)d|(a*)x)$", std::string(20, 'a') + "x"},
    // A class with strings, whose alternatives are branch points too.
    {"^(?:(?:[\\q{aa|a}])*d|(a*)b)$", std::string(24, 'a') + "b"},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const MemoCase& c, std::ostream* os) { *os << c.source; }

class RegexpMemoisation : public testing::TestWithParam<MemoCase> {};

TEST_P(RegexpMemoisation, GivesTheSameMatchAsPlainBacktracking) {
    const MemoCase& c = GetParam();
    auto regexp = Regexp::compile(c.source, false);
    ASSERT_TRUE(regexp.has_value()) << regexp.error().message;
    RegexpLimits with = {1'000'000'000, 1 << 30};
    RegexpLimits without = with;
    without.memoise = false;
    std::vector<std::int32_t> captures_with(2 * (regexp->capture_count() + 1), -1);
    std::vector<std::int32_t> captures_without(captures_with.size(), -1);
    const RegexpResult a = regexp->exec(c.input, captures_with, with);
    const RegexpResult b = regexp->exec(c.input, captures_without, without);
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(captures_with, captures_without);
    // And memoisation is what lets it decide on a budget plain backtracking overruns.
    without.max_steps = 200'000;
    EXPECT_FALSE(regexp->exec(c.input, {}, without).has_value());
    with.max_steps = 200'000;
    EXPECT_TRUE(regexp->exec(c.input, {}, with).has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, RegexpMemoisation, testing::ValuesIn(memo_cases),
                         [](const testing::TestParamInfo<MemoCase>& info) {
                             return tallowick::test_support::test_name(info.index,
                                                                       info.param.source);
                         });

}  // namespace
}  // namespace tallowick::url::pattern
