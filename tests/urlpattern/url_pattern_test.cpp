// The URL Pattern API as the access rules use it: create() from a constructor string and
// test() against a parsed URL, plus its errors and the exec() results the WPT data does
// not reach through a Url.

#include "url_pattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "canonicalize.h"
#include "component.h"

namespace tallowick::url {
namespace {

struct TestCase {
    const char* name;
    const char* pattern;
    const char* url;
    bool matches;
    IgnoreCase ignore_case = IgnoreCase::no;
};

const TestCase test_cases[] = {
    // An origin with a path wildcard: any path, but only this scheme, host and port.
    {"OriginAnyPath", "https://trade.tallowick.com/*", "https://trade.tallowick.com/a/b?c#d", true},
    {"DefaultPortWrittenOut", "https://trade.tallowick.com/*", "https://trade.tallowick.com:443/",
     true},
    {"OtherPort", "https://trade.tallowick.com/*", "https://trade.tallowick.com:8443/", false},
    {"OtherScheme", "https://trade.tallowick.com/*", "http://trade.tallowick.com/", false},
    {"HostInPath", "https://trade.tallowick.com/*", "https://evil.example/trade.tallowick.com/",
     false},
    {"HostAsPrefix", "https://trade.tallowick.com/*", "https://trade.tallowick.com.evil.example/",
     false},
    {"HostAsUserinfo", "https://trade.tallowick.com/*", "https://trade.tallowick.com@evil.example/",
     false},
    {"CredentialsAreWildcards", "https://trade.tallowick.com/*", "https://u:p@trade.tallowick.com/",
     true},
    // Without a path the pattern still covers every path, search and hash.
    {"OriginOnly", "https://trade.tallowick.com", "https://trade.tallowick.com/x?y#z", true},
    // Host wildcards: "*" crosses dots, a named group does not.
    {"SubdomainWildcard", "https://*.tallowick.com/*", "https://a.b.tallowick.com/", true},
    {"SubdomainWildcardNeedsSubdomain", "https://*.tallowick.com/*", "https://tallowick.com/",
     false},
    {"SubdomainWildcardSuffixOnly", "https://*.tallowick.com/*",
     "https://tallowick.com.evil.example/", false},
    {"NamedSegmentOneLabel", "https://:sub.tallowick.com/*", "https://a.tallowick.com/", true},
    {"NamedSegmentNotTwoLabels", "https://:sub.tallowick.com/*", "https://a.b.tallowick.com/",
     false},
    {"AnyPort", "https://trade.tallowick.com:*/*", "https://trade.tallowick.com:8443/", true},
    // Canonicalisation: the pattern's fixed text is written as the URL parser writes it.
    {"HostCaseFolded", "https://Trade.Tallowick.COM/*", "https://trade.tallowick.com/", true},
    {"IdnHost", "https://caf\xC3\xA9.example/*", "https://xn--caf-dma.example/", true},
    {"PathPercentEncoded", "https://example.com/a b", "https://example.com/a%20b", true},
    {"PathDotSegments", "https://example.com/a/../b", "https://example.com/b", true},
    // Case in the path matters unless the pattern ignores case.
    {"PathCaseSensitive", "https://example.com/Foo", "https://example.com/foo", false},
    {"PathIgnoreCase", "https://example.com/Foo", "https://example.com/foo", true, IgnoreCase::yes},
    // Custom regular expressions take the general matcher.
    {"RegexpGroup", "https://example.com/api/:version(v\\d+)/*", "https://example.com/api/v2/x",
     true},
    {"RegexpGroupRejects", "https://example.com/api/:version(v\\d+)/*",
     "https://example.com/api/vx/x", false},
    {"OptionalSegment", "https://example.com/products/:id?", "https://example.com/products", true},
    {"OptionalSegmentNoTrailingSlash", "https://example.com/products/:id?",
     "https://example.com/products/", false},
    // Non-special schemes have opaque paths.
    {"OpaquePath", "data\\:text/plain,*", "data:text/plain,hello", true},
    {"Ipv6Host", "http://[\\:\\:1]/*", "http://[::1]/x", true},
    // Fixed text is canonicalised as in an https address: "'" in a query is encoded.
    {"SearchQuoteEncoded", "https://example.com/?a='b", "https://example.com/?a='b", true},
    {"SearchQuoteEncodedOtherValue", "https://example.com/?a='b", "https://example.com/?a='c",
     false},
    // A pattern may hold a nested quantifier: it decides instead of giving up.
    {"NestedQuantifierDecides", "https://example.com/:x((?:(?:a+)+c|a*b))",
     "https://example.com/aaaaaaaaaaaaaaaaaab", true},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const TestCase& c, std::ostream* os) { *os << c.name; }

class UrlPatternTestUrl : public testing::TestWithParam<TestCase> {};

TEST_P(UrlPatternTestUrl, MatchesAsTheStandardSays) {
    const TestCase& c = GetParam();
    auto pattern = UrlPattern::create(c.pattern, std::nullopt, c.ignore_case);
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    auto url = parse(c.url);
    ASSERT_TRUE(url.has_value()) << c.url << ": " << url.error().message;
    const auto matched = pattern->test(*url);
    ASSERT_TRUE(matched.has_value()) << matched.error().message();
    EXPECT_EQ(*matched, c.matches);
    // The string form of test() agrees with the Url form.
    auto by_string = pattern->test(UrlPatternInput(std::string(c.url)));
    ASSERT_TRUE(by_string.has_value());
    EXPECT_EQ(*by_string, c.matches);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlPatternTestUrl, testing::ValuesIn(test_cases),
                         [](const testing::TestParamInfo<TestCase>& info) {
                             return std::string(info.param.name);
                         });

// Patterns and inputs given as inits: the canonicalisers run on the dummy URL
// "https://dummy.invalid/", so their fixed text reads as it does in an https address
// ("'" in a query percent-encoded, "\\" in a path a "/").
struct InitCase {
    const char* name;
    UrlPatternInit pattern;
    UrlPatternInput input;
    bool matches;
    const char* pathname = nullptr;  // the pattern's pathname, when it is checked
    const char* search = nullptr;    // the pattern's search, when it is checked
};

UrlPatternInit init_with(std::optional<std::string> pathname, std::optional<std::string> search) {
    UrlPatternInit init;
    init.pathname = std::move(pathname);
    init.search = std::move(search);
    return init;
}

const InitCase init_cases[] = {
    {"SearchQuote", init_with(std::nullopt, "a='b"), std::string("https://example.com/?a='b"), true,
     nullptr, "a=%27b"},
    {"SearchQuoteAsInit", init_with(std::nullopt, "a='b"), init_with(std::nullopt, "a='b"), true},
    {"SearchQuoteEncodedAlready", init_with(std::nullopt, "a=%27b"),
     std::string("https://example.com/?a='b"), true},
    {"PathnameBackslashInInput", init_with("/foo/:bar*", std::nullopt),
     init_with("/foo\\d/b", std::nullopt), true, "/foo/:bar*"},
    {"PathnameBackslashInPattern", init_with("/a\\\\b", std::nullopt),
     std::string("https://example.com/a\\b"), true, "/a/b"},
    {"PathnameBackslashInPatternMatchesSlash", init_with("/a\\\\b", std::nullopt),
     std::string("https://example.com/a/b"), true, "/a/b"},
    {"PathnameRelativeBackslash", init_with("a\\\\b", std::nullopt), init_with("a/b", std::nullopt),
     true, "a/b"},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

class UrlPatternInitCase : public testing::TestWithParam<InitCase> {};

TEST_P(UrlPatternInitCase, CanonicalisesAsAnHttpsAddress) {
    const InitCase& c = GetParam();
    auto pattern = UrlPattern::create(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    if (c.pathname != nullptr) {
        EXPECT_EQ(pattern->pathname(), c.pathname);
    }
    if (c.search != nullptr) {
        EXPECT_EQ(pattern->search(), c.search);
    }
    auto matched = pattern->test(c.input);
    ASSERT_TRUE(matched.has_value()) << matched.error().message();
    EXPECT_EQ(*matched, c.matches);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlPatternInitCase, testing::ValuesIn(init_cases),
                         [](const testing::TestParamInfo<InitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(UrlPatternCreate, ConstructorStringComponents) {
    auto pattern = UrlPattern::create("https://*.example.com:8080/foo/:id");
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->protocol(), "https");
    EXPECT_EQ(pattern->username(), "*");
    EXPECT_EQ(pattern->password(), "*");
    EXPECT_EQ(pattern->hostname(), "*.example.com");
    EXPECT_EQ(pattern->port(), "8080");
    EXPECT_EQ(pattern->pathname(), "/foo/:id");
    EXPECT_EQ(pattern->search(), "*");
    EXPECT_EQ(pattern->hash(), "*");
    EXPECT_FALSE(pattern->has_regexp_groups());
    EXPECT_TRUE(UrlPattern::create("https://example.com/:id(\\d+)")->has_regexp_groups());
}

struct CreateErrorCase {
    const char* name;
    std::string pattern;
};

const CreateErrorCase create_error_cases[] = {
    {"RelativeWithoutBase", "/foo/*"},
    {"BadRegexp", "https://example.com/:id(\\m)"},
    {"UnbalancedGroup", "https://example.com/{foo"},
    {"DuplicateName", "https://example.com/:a/:a"},
    {"BadHostname", "https://exa mple.com/"},
    {"BadPort", "https://example.com:99999/"},
    {"NonAsciiRegexp", "https://example.com/(caf\xC3\xA9)"},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const CreateErrorCase& c, std::ostream* os) { *os << c.name; }

class UrlPatternCreateError : public testing::TestWithParam<CreateErrorCase> {};

TEST_P(UrlPatternCreateError, FailsWithAMessage) {
    auto pattern = UrlPattern::create(GetParam().pattern);
    ASSERT_FALSE(pattern.has_value());
    EXPECT_FALSE(pattern.error().message.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, UrlPatternCreateError, testing::ValuesIn(create_error_cases),
                         [](const testing::TestParamInfo<CreateErrorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(UrlPatternCreate, InitWithBaseUrlIsAnError) {
    UrlPatternInit init;
    init.pathname = "/foo";
    EXPECT_FALSE(UrlPattern::create_from_input(init, "https://example.com", IgnoreCase::no));
    // The same base URL inside the init is fine.
    init.base_url = "https://example.com";
    auto pattern = UrlPattern::create(init);
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->hostname(), "example.com");
}

// Found by fuzz_urlpattern. A default port is dropped only when the port pattern is
// exactly its digits; "80 " still canonicalises to "80", so the pattern keeps it (and
// so matches no http address, whose port 80 is none), while a pattern made from that
// component pattern drops it.
TEST(UrlPatternCreate, DefaultPortWithTrailingTextIsKept) {
    auto pattern = UrlPattern::create("http://:80 ");
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    EXPECT_EQ(pattern->port(), "80");
    EXPECT_EQ(pattern->test(*parse("http://example.com:80/")), false);
    UrlPatternInit init;
    init.protocol = "http";
    init.port = std::string(pattern->port());
    auto rebuilt = UrlPattern::create(init);
    ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().message;
    EXPECT_EQ(rebuilt->port(), "");
}

// Found by fuzz_urlpattern: an init's hash loses one leading "#", which a hash pattern
// does not escape, so the component patterns a pattern reports make the same pattern
// only with that "#" escaped. (A search pattern cannot start with "?": the pattern
// writes it "\\?".)
TEST(UrlPatternCreate, InitDropsOneLeadingNumberSign) {
    UrlPatternInit init;
    init.search = "?\\?a";
    init.hash = "##b";
    auto pattern = UrlPattern::create(init);
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    EXPECT_EQ(pattern->search(), "\\?a");
    EXPECT_EQ(pattern->hash(), "#b");
    init.search = std::string(pattern->search());
    init.hash = "\\" + std::string(pattern->hash());
    auto again = UrlPattern::create(init);
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(again->search(), "\\?a");
    EXPECT_EQ(again->hash(), "#b");
}

// Found by fuzz_urlpattern: hostname patterns whose component pattern, given back as a
// hostname pattern of its own, is refused. An empty group with a modifier ("{}?") adds
// no part, so the fixed texts on either side are canonicalised apart ("680" is the IPv4
// address 0.0.2.168, "1" is 0.0.0.1) and joined into text that is no hostname. And a
// hostname pattern counts as an IPv6 address only from two characters on, so the escaped
// "\[" is canonicalised as one and kept, while "[" alone is canonicalised as a name.
TEST(UrlPatternCreate, SomeHostnamePatternsDoNotParseAgain) {
    struct Case {
        const char* pattern;
        const char* hostname;
        const char* error;
    };
    const Case cases[] = {
        {"http://680{}?1", "0.0.2.1680.0.0.1", "invalid hostname in pattern: \"0.0.2.1680.0.0.1\""},
        {"http://\\[/", "[", "invalid hostname in pattern: \"[\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto pattern = UrlPattern::create(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
        EXPECT_EQ(pattern->hostname(), c.hostname);
        EXPECT_EQ(pattern->test(*parse("http://0.0.2.168/")), false);
        UrlPatternInit init;
        init.hostname = std::string(pattern->hostname());
        const auto rebuilt = UrlPattern::create(init);
        ASSERT_FALSE(rebuilt.has_value());
        EXPECT_EQ(rebuilt.error().message, c.error);
    }
}

TEST(UrlPatternCreate, InvalidUtf8BecomesReplacementCharacters) {
    // The bytes are read as U+FFFD (a USVString), which the path then percent-encodes.
    auto pattern = UrlPattern::create("https://example.com/\xFF");
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    EXPECT_EQ(pattern->pathname(), "/%EF%BF%BD");
}

TEST(UrlPatternMatch, ErrorsAndNonMatchesAreDistinct) {
    auto pattern = UrlPattern::create("https://example.com/*");
    ASSERT_TRUE(pattern.has_value());
    // An init with a base URL is the caller's error ...
    UrlPatternInit init;
    init.pathname = "/x";
    EXPECT_FALSE(pattern->test(init, "https://example.com").has_value());
    // ... while an address that does not parse simply does not match.
    auto unparsable = pattern->exec(UrlPatternInput(std::string("https://exa mple.com/")));
    ASSERT_TRUE(unparsable.has_value());
    EXPECT_FALSE(unparsable->has_value());
    auto bad_base = pattern->exec(UrlPatternInput(std::string("/x")), "not a url");
    ASSERT_TRUE(bad_base.has_value());
    EXPECT_FALSE(bad_base->has_value());
}

// A match that gives up is neither a match nor a non-match: every form of test() and
// exec() says so, naming the component, and a later match starts afresh.
TEST(UrlPatternMatch, GivingUpIsDistinctFromNoMatch) {
    // The backreference turns memoisation off, so (?:a|a)* explores 2^40 paths.
    auto pattern = UrlPattern::create("https://example.com/:x((?:a|a)*\\1b)");
    ASSERT_TRUE(pattern.has_value()) << pattern.error().message;
    const std::string address = "https://example.com/" + std::string(40, 'a');
    const Url url = *parse(address);

    const auto by_url = pattern->test(url);
    ASSERT_FALSE(by_url.has_value());
    EXPECT_TRUE(by_url.error().gave_up());
    EXPECT_EQ(by_url.error().kind, MatchError::Kind::gave_up_steps);
    EXPECT_EQ(by_url.error().component, "pathname");
    EXPECT_EQ(by_url.error().message(), "the pathname's regular expression gave up after " +
                                            std::to_string(by_url.error().steps) + " steps");
    EXPECT_GT(by_url.error().steps, 1'000'000u);

    const auto by_string = pattern->test(UrlPatternInput(address));
    ASSERT_FALSE(by_string.has_value());
    EXPECT_TRUE(by_string.error().gave_up());
    const auto exec_url = pattern->exec(url);
    ASSERT_FALSE(exec_url.has_value());
    EXPECT_TRUE(exec_url.error().gave_up());
    const auto exec_string = pattern->exec(UrlPatternInput(address));
    ASSERT_FALSE(exec_string.has_value());
    EXPECT_TRUE(exec_string.error().gave_up());

    // The same pattern still decides inputs it can.
    EXPECT_EQ(pattern->test(*parse("https://example.com/aab")), true);
    EXPECT_EQ(pattern->test(*parse("https://example.com/aac")), false);
}

TEST(UrlPatternMatch, ExecOfAUrlGivesGroups) {
    auto pattern = UrlPattern::create("https://:sub.example.com/:section/*");
    ASSERT_TRUE(pattern.has_value());
    auto url = parse("https://docs.example.com/guide/intro/start");
    ASSERT_TRUE(url.has_value());
    auto executed = pattern->exec(*url);
    ASSERT_TRUE(executed.has_value() && executed->has_value());
    const auto& result = *executed;
    ASSERT_EQ(result->inputs.size(), 1u);
    EXPECT_EQ(std::get<std::string>(result->inputs[0]),
              "https://docs.example.com/guide/intro/start");
    ASSERT_EQ(result->hostname.groups.size(), 1u);
    EXPECT_EQ(result->hostname.groups[0].first, "sub");
    EXPECT_EQ(result->hostname.groups[0].second, "docs");
    ASSERT_EQ(result->pathname.groups.size(), 2u);
    EXPECT_EQ(result->pathname.groups[0].second, "guide");
    EXPECT_EQ(result->pathname.groups[1].first, "0");
    EXPECT_EQ(result->pathname.groups[1].second, "intro/start");
    const auto other = pattern->exec(*parse("https://example.com/guide/x"));
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE(other->has_value());
}

TEST(UrlPatternMatch, CopiesShareTheCompiledPattern) {
    auto url = parse("https://example.com/a");
    ASSERT_TRUE(url.has_value());
    std::optional<UrlPattern> copy;
    {
        auto pattern = UrlPattern::create("https://example.com/*");
        ASSERT_TRUE(pattern.has_value());
        copy = *pattern;
    }
    EXPECT_EQ(copy->test(*url), true);
}

// The direct checks for fixed text and wildcard shapes must agree with the regular
// expression they stand for, where "." does not match a line terminator.
struct ShapeCase {
    const char* name;
    const char* pattern;
    std::string input;
    bool matches;
    const char* group;  // the wildcard's value when matching, if any
};

const ShapeCase shape_cases[] = {
    {"ExactText", "abc", "abc", true, nullptr},
    {"ExactTextDiffers", "abc", "abd", false, nullptr},
    {"Anything", "*", "a/b", true, "a/b"},
    {"AnythingStopsAtNewline", "*", "a\nb", false, nullptr},
    {"PrefixThenAnything", "ab*", "abc", true, "c"},
    {"PrefixThenAnythingEmptyRest", "ab*", "ab", true, ""},
    {"PrefixMissing", "ab*", "xabc", false, nullptr},
    {"PrefixThenCarriageReturn", "ab*", "ab\r", false, nullptr},
    {"AnythingThenSuffix", "*.com", "a.b.com", true, "a.b"},
    {"SuffixMissing", "*.com", "a.org", false, nullptr},
    {"SuffixAfterLineSeparator", "*.com", "a\xE2\x80\xA8.com", false, nullptr},
    {"SuffixAfterParagraphSeparator", "*.com", "a\xE2\x80\xA9.com", false, nullptr},
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ComponentShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(ComponentShape, AgreesWithTheRegularExpression) {
    const ShapeCase& c = GetParam();
    for (const bool ignore_case : {false, true}) {  // "i" always takes the regular expression
        pattern::Options options = pattern::default_options;
        options.ignore_case = ignore_case;
        auto component =
            pattern::Component::compile(c.pattern, pattern::canonicalize_a_search, options);
        ASSERT_TRUE(component.has_value()) << component.error().message;
        EXPECT_EQ(component->matches(c.input), c.matches) << "ignore case " << ignore_case;
        const auto executed = component->exec(c.input);
        ASSERT_TRUE(executed.has_value());
        const auto& groups = *executed;
        ASSERT_EQ(groups.has_value(), c.matches);
        if (c.group != nullptr) {
            ASSERT_EQ(groups->size(), 1u);
            EXPECT_EQ(groups->front().second, c.group);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ComponentShape, testing::ValuesIn(shape_cases),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tallowick::url
