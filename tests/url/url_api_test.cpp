// The Url interface beyond the WPT getters: the cheap questions the shell asks, origins,
// failures as values, text that is not well-formed UTF-8, copies, and parsing from many
// threads at once.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_names.h"
#include "url.h"

namespace {

using tallowick::url::HostKind;
using tallowick::url::parse;
using tallowick::url::Url;

Url must_parse(std::string_view input, const Url* base = nullptr) {
    auto url = parse(input, base);
    if (!url) throw std::runtime_error("does not parse: " + std::string(input));
    return std::move(*url);
}

struct ShapeCase {
    const char* input;
    const char* scheme;
    bool special;
    HostKind host_kind;
    std::optional<std::uint16_t> port;
    bool opaque_path, has_query, has_fragment;
    const char* query;
    const char* fragment;
};

// A null query or fragment differs from an empty one: "?" and "#" keep theirs.
const ShapeCase kShapes[] = {
    {"https://trade.example.com", "https", true, HostKind::domain, std::nullopt, false, false,
     false, "", ""},
    {"https://trade.example.com:443/", "https", true, HostKind::domain, std::nullopt, false, false,
     false, "", ""},
    {"https://localhost:8443/", "https", true, HostKind::domain, 8443, false, false, false, "", ""},
    {"http://127.1:80/?#", "http", true, HostKind::ipv4, std::nullopt, false, true, true, "", ""},
    {"ws://[::1]:81", "ws", true, HostKind::ipv6, 81, false, false, false, "", ""},
    {"ftp://h:21", "ftp", true, HostKind::domain, std::nullopt, false, false, false, "", ""},
    {"http://h:0", "http", true, HostKind::domain, 0, false, false, false, "", ""},
    {"file:///etc/hosts?q#f", "file", true, HostKind::empty, std::nullopt, false, true, true, "q",
     "f"},
    {"mailto:someone@example.com", "mailto", false, HostKind::none, std::nullopt, true, false,
     false, "", ""},
    {"about:blank", "about", false, HostKind::none, std::nullopt, true, false, false, "", ""},
    {"web+app://Opaque.Host:443/p", "web+app", false, HostKind::opaque, 443, false, false, false,
     "", ""},
    {"sc:///x", "sc", false, HostKind::empty, std::nullopt, false, false, false, "", ""},
    {"sc:/x", "sc", false, HostKind::none, std::nullopt, false, false, false, "", ""},
};

class UrlShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(UrlShape, AnswersTheCheapQuestions) {
    const ShapeCase& c = GetParam();
    const Url url = must_parse(c.input);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.is_special(), c.special);
    EXPECT_EQ(url.host_kind(), c.host_kind);
    EXPECT_EQ(url.has_host(), c.host_kind != HostKind::none);
    EXPECT_EQ(url.port_number(), c.port);
    EXPECT_EQ(url.port(), c.port ? std::to_string(*c.port) : "");
    EXPECT_EQ(url.has_opaque_path(), c.opaque_path);
    EXPECT_EQ(url.has_query(), c.has_query);
    EXPECT_EQ(url.has_fragment(), c.has_fragment);
    EXPECT_EQ(url.query(), c.query);
    EXPECT_EQ(url.fragment(), c.fragment);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlShape, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return tallowick::test_support::test_name(info.index,
                                                                       info.param.input);
                         });

TEST(UrlApi, HrefWithoutFragmentAndCredentials) {
    const Url url = must_parse("https://user:pa%20ss@h/p?q#frag");
    EXPECT_EQ(url.href_without_fragment(), "https://user:pa%20ss@h/p?q");
    EXPECT_TRUE(url.includes_credentials());
    EXPECT_EQ(url.username(), "user");
    EXPECT_EQ(url.password(), "pa%20ss");
    EXPECT_FALSE(must_parse("https://@h/").includes_credentials());
    EXPECT_EQ(must_parse("https://:@h/").href(), "https://h/");
    EXPECT_EQ(must_parse("https://:pw@h/").href(), "https://:pw@h/");
}

TEST(UrlApi, DefaultConstructedIsTheNewUrlRecord) {
    const Url url;
    EXPECT_EQ(url.href(), ":");
    EXPECT_EQ(url.protocol(), ":");
    EXPECT_EQ(url.scheme(), "");
    EXPECT_EQ(url.host_kind(), HostKind::none);
    EXPECT_EQ(url.pathname(), "");
    EXPECT_FALSE(url.has_opaque_path());
    EXPECT_FALSE(url.has_query());
}

TEST(UrlApi, CopiesOwnTheirText) {
    std::optional<Url> original = must_parse("https://user@example.com:8080/a/b?c#d");
    const Url copy = *original;
    original.reset();
    EXPECT_EQ(copy.href(), "https://user@example.com:8080/a/b?c#d");
    EXPECT_EQ(copy.host(), "example.com:8080");
    EXPECT_EQ(copy.pathname(), "/a/b");
    EXPECT_EQ(copy, must_parse("HTTPS://user@EXAMPLE.com:8080/a/./b?c#d"));
}

// --- Origins ---

struct OriginCase {
    const char* input;
    const char* serialized;
};

const OriginCase kOrigins[] = {
    {"https://Trade.Example.com:443/x?y", "https://trade.example.com"},
    {"https://trade.example.com:8443/", "https://trade.example.com:8443"},
    {"ws://[::1]:80/", "ws://[::1]"},
    {"ftp://h:2121/", "ftp://h:2121"},
    {"blob:https://a.example:444/uuid", "https://a.example:444"},
    {"blob:ftp://a.example/uuid", "null"},
    {"blob:not a url", "null"},
    {"file:///tmp/x", "null"},
    {"data:text/plain,hi", "null"},
    {"web+app://host/", "null"},
};

class UrlOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(UrlOrigin, SerialisesAsTheStandardSays) {
    const Url url = must_parse(GetParam().input);
    EXPECT_EQ(url.origin(), GetParam().serialized);
    EXPECT_EQ(url.origin_tuple().serialize(), GetParam().serialized);
    EXPECT_EQ(url.origin_tuple().opaque, std::string_view(GetParam().serialized) == "null");
}

INSTANTIATE_TEST_SUITE_P(Table, UrlOrigin, testing::ValuesIn(kOrigins),
                         [](const testing::TestParamInfo<OriginCase>& info) {
                             return tallowick::test_support::test_name(info.index,
                                                                       info.param.input);
                         });

TEST(UrlOrigin, SameOriginComparesTuplesWithDefaultPortAsNone) {
    const auto trading = must_parse("https://trade.example.com").origin_tuple();
    EXPECT_TRUE(
        trading.same_origin(must_parse("HTTPS://TRADE.example.com:443/any/path").origin_tuple()));
    EXPECT_FALSE(trading.same_origin(must_parse("https://trade.example.com:444/").origin_tuple()));
    EXPECT_FALSE(trading.same_origin(must_parse("http://trade.example.com/").origin_tuple()));
    EXPECT_FALSE(trading.same_origin(must_parse("https://example.com/").origin_tuple()));
    // An opaque origin is never the same origin as anything, itself included.
    const auto opaque = must_parse("data:,x").origin_tuple();
    EXPECT_FALSE(opaque.same_origin(opaque));
    EXPECT_FALSE(trading.same_origin(opaque));
}

// --- Failures are values with a reason people can read ---

struct FailureCase {
    const char* input;
    const char* base;
    const char* reason;  // a part of the message
};

const FailureCase kFailures[] = {
    {"", nullptr, "without a base"},
    {"/relative", nullptr, "without a base"},
    {"x", "about:blank", "opaque path"},
    {"https://", nullptr, "host"},
    {"https://user@/", nullptr, "host"},
    {"https://h:65536/", nullptr, "port is out of range"},
    {"https://h:8o/", nullptr, "port"},
    {"https://[::1/", nullptr, "IPv6"},
    {"https://[1::2::3]/", nullptr, "IPv6"},
    {"https://1.2.3.256/", nullptr, "IPv4"},
    {"https://a<b/", nullptr, "forbidden"},
    {"sc://a b/", nullptr, "forbidden host code point"},
    {"https://\xE2\x80\xAE"
     "x.com/",
     nullptr, "IDNA"},
};

class UrlFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(UrlFailure, ExplainsWhy) {
    const FailureCase& c = GetParam();
    std::optional<Url> base;
    if (c.base != nullptr) base = must_parse(c.base);
    const auto url = parse(c.input, base ? &*base : nullptr);
    ASSERT_FALSE(url) << url->href();
    EXPECT_NE(url.error().message.find(c.reason), std::string::npos) << url.error().message;
}

INSTANTIATE_TEST_SUITE_P(Table, UrlFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return tallowick::test_support::test_name(info.index,
                                                                       info.param.input);
                         });

// --- Text that is not well-formed UTF-8 is decoded as a browser decodes bytes ---

TEST(UrlApi, IllFormedUtf8BecomesReplacementCharacter) {
    // A stray continuation byte, a truncated sequence and an encoded surrogate in the
    // path each become one U+FFFD, percent-encoded.
    EXPECT_EQ(must_parse("https://h/a\x80"
                         "b")
                  .pathname(),
              "/a%EF%BF%BDb");
    EXPECT_EQ(must_parse("https://h/a\xE2\x82").pathname(), "/a%EF%BF%BD");
    EXPECT_EQ(must_parse("https://h/\xED\xA0\x80").pathname(), "/%EF%BF%BD%EF%BF%BD%EF%BF%BD");
    EXPECT_EQ(must_parse("https://h/?\xFF#\xC0").href(), "https://h/?%EF%BF%BD#%EF%BF%BD");
    // In a domain U+FFFD is disallowed, so the URL fails rather than naming another host.
    EXPECT_FALSE(parse("https://exa\xFFmple.com/"));
    EXPECT_FALSE(parse("https://exa%FFmple.com/"));
}

TEST(UrlApi, LongInputsParse) {
    const std::string segment(1000, 'a');
    std::string input = "https://h";
    for (int i = 0; i < 1000; ++i) input += "/" + segment + "/..";
    input += "/end?" + std::string(100000, 'q');
    const Url url = must_parse(input);
    EXPECT_EQ(url.pathname(), "/end");
    EXPECT_EQ(url.query().size(), 100000u);
}

// parse() shares one UTS #46 object and per-thread scratch space between threads; each
// thread must still get exactly the single-threaded answers.
TEST(UrlApi, ParsesConcurrently) {
    const std::vector<std::string> inputs = {
        "https://Bücher.example/a/../b?q=1#f",
        "https://faß.de/",
        "http://0x7f.1/",
        "https://[0:0::1]:8443/x",
        "file:///C|/dir/../f",
        "non-special://h/%zz",
        "../up",
    };
    const Url base = must_parse("https://base.example/a/b/c");
    std::vector<std::string> expected;
    for (const auto& input : inputs) expected.emplace_back(must_parse(input, &base).href());

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 500; ++round)
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    const auto url = parse(inputs[i], &base);
                    if (!url || url->href() != expected[i]) ++mismatches[t];
                }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(UrlApi, SpecialSchemesAndDefaultPorts) {
    using tallowick::url::default_port;
    using tallowick::url::is_special_scheme;
    for (const char* scheme : {"ftp", "file", "http", "https", "ws", "wss"})
        EXPECT_TRUE(is_special_scheme(scheme)) << scheme;
    for (const char* scheme : {"", "HTTP", "httpss", "blob", "data", "h"})
        EXPECT_FALSE(is_special_scheme(scheme)) << scheme;
    EXPECT_EQ(default_port("ftp"), 21);
    EXPECT_EQ(default_port("http"), 80);
    EXPECT_EQ(default_port("https"), 443);
    EXPECT_EQ(default_port("ws"), 80);
    EXPECT_EQ(default_port("wss"), 443);
    EXPECT_EQ(default_port("file"), std::nullopt);
    EXPECT_EQ(default_port("gopher"), std::nullopt);
}

}  // namespace
