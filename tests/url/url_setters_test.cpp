// The URL API setters and the basic URL parser with a state override (what URL Pattern
// canonicalisation builds on).

#include <gtest/gtest.h>

#include <string>

#include "url.h"

namespace {

using tallowick::url::State;
using tallowick::url::Url;

Url must_parse(std::string_view input) {
    auto url = tallowick::url::parse(input);
    if (!url) throw std::runtime_error("does not parse: " + std::string(input));
    return std::move(*url);
}

struct SetterCase {
    const char* name;
    const char* href;
    void (Url::*setter)(std::string_view);
    const char* value;
    const char* expected_href;
};

const SetterCase kSetters[] = {
    // protocol
    {"protocol_special_to_special", "http://h:443/p", &Url::set_protocol, "https", "https://h/p"},
    {"protocol_keeps_non_default_port", "http://h:8080/", &Url::set_protocol, "https:x",
     "https://h:8080/"},
    {"protocol_special_to_non_special_refused", "http://h/", &Url::set_protocol, "web+x",
     "http://h/"},
    {"protocol_non_special_to_special_refused", "web+x://h/", &Url::set_protocol, "http",
     "web+x://h/"},
    {"protocol_to_file_with_credentials_refused", "http://u@h/", &Url::set_protocol, "file",
     "http://u@h/"},
    {"protocol_from_file_with_empty_host_refused", "file:///x", &Url::set_protocol, "http",
     "file:///x"},
    {"protocol_invalid_refused", "http://h/", &Url::set_protocol, "1http", "http://h/"},
    // username and password
    {"username_encoded", "https://h/", &Url::set_username, "a b:@", "https://a%20b%3A%40@h/"},
    {"password_encoded", "https://u@h/", &Url::set_password, "p/w", "https://u:p%2Fw@h/"},
    {"password_cleared", "https://u:p@h/", &Url::set_password, "", "https://u@h/"},
    {"username_on_file_refused", "file://h/x", &Url::set_username, "u", "file://h/x"},
    {"username_without_host_refused", "mailto:x", &Url::set_username, "u", "mailto:x"},
    // host and hostname
    {"host_with_port", "https://h/p", &Url::set_host, "Example.COM:8443",
     "https://example.com:8443/p"},
    {"host_default_port_dropped", "https://h:1/p", &Url::set_host, "e.com:443", "https://e.com/p"},
    {"host_idna", "https://h/", &Url::set_host, "bücher.de", "https://xn--bcher-kva.de/"},
    {"host_invalid_refused", "https://h/", &Url::set_host, "a b", "https://h/"},
    {"host_empty_on_special_refused", "https://h/", &Url::set_host, "", "https://h/"},
    // The standard keeps the host when the port after it is out of range.
    {"host_kept_when_port_overflows", "https://h:1/", &Url::set_host, "e.com:65536",
     "https://e.com:1/"},
    {"host_stops_at_path", "https://h/p", &Url::set_host, "e.com/ignored", "https://e.com/p"},
    {"host_on_opaque_path_refused", "mailto:x", &Url::set_host, "h", "mailto:x"},
    {"host_file_localhost_is_empty", "file://h/x", &Url::set_host, "localhost", "file:///x"},
    {"hostname_with_colon_refused", "https://h:1/", &Url::set_hostname, "e.com:2", "https://h:1/"},
    {"hostname_ipv4", "https://h/", &Url::set_hostname, "0x7F.1", "https://127.0.0.1/"},
    {"hostname_ipv6", "https://h/", &Url::set_hostname, "[::0:1]", "https://[::1]/"},
    // port
    {"port_set", "https://h/", &Url::set_port, "8443", "https://h:8443/"},
    {"port_default_is_none", "https://h:1/", &Url::set_port, "443", "https://h/"},
    {"port_cleared", "https://h:1/", &Url::set_port, "", "https://h/"},
    {"port_digits_before_junk", "https://h/", &Url::set_port, "81junk", "https://h:81/"},
    {"port_not_a_number_refused", "https://h:1/", &Url::set_port, "junk", "https://h:1/"},
    {"port_out_of_range_refused", "https://h:1/", &Url::set_port, "65536", "https://h:1/"},
    {"port_on_file_refused", "file://h/", &Url::set_port, "1", "file://h/"},
    // pathname
    {"pathname_normalised", "https://h/old?q", &Url::set_pathname, "a/./b/../c d",
     "https://h/a/c%20d?q"},
    {"pathname_backslash_special", "https://h/", &Url::set_pathname, "\\a\\b", "https://h/a/b"},
    {"pathname_question_mark_encoded", "https://h/", &Url::set_pathname, "/a?b#c",
     "https://h/a%3Fb%23c"},
    {"pathname_on_opaque_path_refused", "mailto:x", &Url::set_pathname, "/y", "mailto:x"},
    {"pathname_non_special_without_host", "sc:/a", &Url::set_pathname, "//b", "sc:/.//b"},
    {"pathname_file_drive_letter", "file:///x", &Url::set_pathname, "/C|/y", "file:///C:/y"},
    // search
    {"search_set", "https://h/p#f", &Url::set_search, "?a=1 'b'", "https://h/p?a=1%20%27b%27#f"},
    {"search_hash_encoded", "https://h/", &Url::set_search, "a#b", "https://h/?a%23b"},
    {"search_non_special_keeps_quote", "sc://h/", &Url::set_search, "'", "sc://h/?'"},
    {"search_removed", "https://h/p?q#f", &Url::set_search, "", "https://h/p#f"},
    {"search_only_question_mark", "https://h/p", &Url::set_search, "?", "https://h/p?"},
    // hash
    {"hash_set", "https://h/p?q", &Url::set_hash, "#a b`", "https://h/p?q#a%20b%60"},
    {"hash_removed", "https://h/#f", &Url::set_hash, "", "https://h/"},
    {"hash_on_opaque_path", "mailto:x", &Url::set_hash, "y", "mailto:x#y"},
    // Tabs and newlines are removed from setter input as from parser input.
    {"tabs_and_newlines_removed", "https://h/", &Url::set_pathname, "a\t\nb\r", "https://h/ab"},
};

class UrlSetter : public testing::TestWithParam<SetterCase> {};

TEST_P(UrlSetter, ChangesTheUrlAsTheStandardSays) {
    const SetterCase& c = GetParam();
    Url url = must_parse(c.href);
    (url.*c.setter)(c.value);
    EXPECT_EQ(url.href(), c.expected_href);
    // The result is a URL in its own right: parsing its href gives the same URL.
    EXPECT_EQ(must_parse(url.href()).href(), url.href());
}

INSTANTIATE_TEST_SUITE_P(Table, UrlSetter, testing::ValuesIn(kSetters),
                         [](const testing::TestParamInfo<SetterCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(UrlSetter, GettersFollowTheChange) {
    Url url = must_parse("https://user:pw@h:1/p?q#f");
    url.set_hostname("example.com");
    url.set_port("8443");
    url.set_search("");
    EXPECT_EQ(url.host(), "example.com:8443");
    EXPECT_EQ(url.hostname(), "example.com");
    EXPECT_EQ(url.port_number(), 8443);
    EXPECT_EQ(url.username(), "user");
    EXPECT_EQ(url.password(), "pw");
    EXPECT_FALSE(url.has_query());
    EXPECT_EQ(url.hash(), "#f");
}

// --- basic_parse_with_override, as URL Pattern canonicalisation uses it on a new URL ---

struct OverrideCase {
    const char* name;
    const char* input;
    State state;
    bool ok;
    const char* expected_href;
};

// A new URL record has the empty scheme, so it is not special: its host is opaque and
// its href starts with ":".
const OverrideCase kOverrides[] = {
    {"hostname_opaque_keeps_case", "Example.COM", State::hostname, true, "://Example.COM"},
    {"hostname_stops_at_slash", "a.b/c", State::hostname, true, "://a.b"},
    {"hostname_with_port_fails", "a.b:1", State::hostname, false, ":"},
    {"hostname_forbidden_code_point_fails", "a b", State::hostname, false, ":"},
    {"pathname", "/a/../b c", State::path_start, true, ":/b%20c"},
    {"pathname_relative_segment", "/-a/./b", State::path_start, true, ":/-a/b"},
    // The opaque path state ends at "?" even with an override; the query state does not
    // end at "#".
    {"opaque_path", "a b?c#d", State::opaque_path, true, ":a b?c%23d"},
    {"query", "a b#c", State::query, true, ":?a%20b%23c"},
    {"fragment", "a b`", State::fragment, true, ":#a%20b%60"},
    {"scheme", "web+X:", State::scheme_start, true, "web+x:"},
    {"scheme_invalid", "1x:", State::scheme_start, false, ":"},
    // A setter may not make a non-special URL special.
    {"scheme_special_refused", "https:", State::scheme_start, true, ":"},
};

class UrlOverride : public testing::TestWithParam<OverrideCase> {};

TEST_P(UrlOverride, RunsFromTheGivenState) {
    const OverrideCase& c = GetParam();
    Url url;  // the standard's new URL record
    EXPECT_EQ(tallowick::url::basic_parse_with_override(c.input, url, c.state), c.ok);
    EXPECT_EQ(url.href(), c.expected_href);
}

INSTANTIATE_TEST_SUITE_P(Table, UrlOverride, testing::ValuesIn(kOverrides),
                         [](const testing::TestParamInfo<OverrideCase>& info) {
                             return std::string(info.param.name);
                         });

// URL Pattern canonicalises a port on a new URL that has only a scheme: the port is
// the URL's even without a host, and the scheme's default port counts as none.
TEST(UrlOverride, PortOnAUrlWithOnlyAScheme) {
    struct {
        const char* scheme;
        const char* input;
        bool ok;
        const char* port;
    } const cases[] = {
        {"https", "443", true, ""},  {"https", "08443", true, "8443"}, {"", "80", true, "80"},
        {"http", "80", true, ""},    {"http", "65536", false, ""},     {"http", "x", false, ""},
        {"wss", "1junk", true, "1"},
    };
    for (const auto& c : cases) {
        Url url = Url::with_scheme(c.scheme);
        EXPECT_EQ(url.scheme(), c.scheme);
        EXPECT_EQ(tallowick::url::basic_parse_with_override(c.input, url, State::port), c.ok)
            << c.scheme << " " << c.input;
        EXPECT_EQ(url.port(), c.port) << c.scheme << " " << c.input;
        EXPECT_EQ(url.href(), std::string(c.scheme) + ":");
    }
}

}  // namespace
