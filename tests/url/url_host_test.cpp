// parse_host, the host parser on its own (URL Pattern canonicalises hostnames with it):
// every IPv4 notation, IPv6 compression, domains and opaque hosts.

#include <gtest/gtest.h>

#include <string>

#include "url.h"

namespace {

enum class Kind : bool { special, opaque };

struct HostCase {
    const char* name;
    const char* input;
    Kind kind;
    const char* expected;  // nullptr: failure
};

const HostCase kHosts[] = {
    // IPv4: decimal, octal, hexadecimal, with 1 to 4 parts and a trailing dot.
    {"ipv4_dotted", "192.168.0.1", Kind::special, "192.168.0.1"},
    {"ipv4_one_number", "3232235521", Kind::special, "192.168.0.1"},
    {"ipv4_two_parts", "192.11010049", Kind::special, "192.168.0.1"},
    {"ipv4_three_parts", "192.168.1", Kind::special, "192.168.0.1"},
    {"ipv4_hex_and_octal", "0xC0.0250.0x0.01", Kind::special, "192.168.0.1"},
    {"ipv4_upper_hex_prefix", "0XFFFFFFFF", Kind::special, "255.255.255.255"},
    {"ipv4_bare_hex_prefix_is_zero", "0x.0x.0x.0x", Kind::special, "0.0.0.0"},
    {"ipv4_trailing_dot", "127.0.0.1.", Kind::special, "127.0.0.1"},
    {"ipv4_too_big", "4294967296", Kind::special, nullptr},
    {"ipv4_part_too_big", "256.0.0.1", Kind::special, nullptr},
    {"ipv4_last_part_too_big", "1.2.65536", Kind::special, nullptr},
    {"ipv4_too_many_parts", "1.2.3.4.5", Kind::special, nullptr},
    {"ipv4_bad_octal", "1.2.3.09", Kind::special, nullptr},
    {"ipv4_huge_number_saturates", "1.2.3.99999999999999999999999", Kind::special, nullptr},
    {"ipv4_only_when_last_part_is_numeric", "1.2.3.4x", Kind::special, "1.2.3.4x"},
    {"ipv4_not_in_opaque_host", "0x7f.1", Kind::opaque, "0x7f.1"},
    // IPv6: the longest run of zero pieces (the first of equals) becomes "::".
    {"ipv6_loopback", "[0:0:0:0:0:0:0:1]", Kind::special, "[::1]"},
    {"ipv6_longest_run", "[1:0:0:2:0:0:0:3]", Kind::special, "[1:0:0:2::3]"},
    {"ipv6_first_of_equal_runs", "[1:0:0:2:0:0:3:4]", Kind::special, "[1::2:0:0:3:4]"},
    {"ipv6_single_zero_not_compressed", "[1:0:2:3:4:5:6:7]", Kind::special, "[1:0:2:3:4:5:6:7]"},
    {"ipv6_all_zero", "[::]", Kind::special, "[::]"},
    {"ipv6_lower_case_hex", "[ABCD::EF01]", Kind::special, "[abcd::ef01]"},
    {"ipv6_embedded_ipv4", "[::ffff:192.168.0.1]", Kind::special, "[::ffff:c0a8:1]"},
    {"ipv6_in_opaque_host", "[::1]", Kind::opaque, "[::1]"},
    {"ipv6_unclosed", "[::1", Kind::special, nullptr},
    {"ipv6_two_compressions", "[1::2::3]", Kind::special, nullptr},
    {"ipv6_too_many_pieces", "[1:2:3:4:5:6:7:8:9]", Kind::special, nullptr},
    {"ipv6_too_few_pieces", "[1:2:3:4:5:6:7]", Kind::special, nullptr},
    {"ipv6_bad_embedded_ipv4", "[::1.2.3.04]", Kind::special, nullptr},
    {"ipv6_five_hex_digits", "[12345::]", Kind::special, nullptr},
    // Domains: percent-decoded, then UTS #46 (ASCII domains are only lower-cased).
    {"domain_lower_cased", "Trade.Example.COM", Kind::special, "trade.example.com"},
    {"domain_percent_decoded", "tr%41de.example", Kind::special, "trade.example"},
    {"domain_idna",
     "B\xC3\xBC"
     "cher.de",
     Kind::special, "xn--bcher-kva.de"},
    {"domain_fullwidth_dot",
     "a\xEF\xBC\x8E"
     "b",
     Kind::special, "a.b"},
    {"domain_ascii_punycode_kept", "XN--a.example", Kind::special, "xn--a.example"},
    {"domain_empty", "", Kind::special, nullptr},
    {"domain_forbidden_code_point", "a%20b", Kind::special, nullptr},
    {"domain_percent_sign", "a%b", Kind::special, nullptr},
    {"domain_ends_in_hex_prefix_is_ipv4", "example.0x", Kind::special, nullptr},
    {"domain_ends_in_number", "example.1", Kind::special, nullptr},
    // Opaque hosts: checked for forbidden host code points, percent-encoded as written.
    {"opaque_kept_as_written", "Ex%41mple", Kind::opaque, "Ex%41mple"},
    {"opaque_non_ascii_encoded", "\xC3\xBC", Kind::opaque, "%C3%BC"},
    {"opaque_empty", "", Kind::opaque, ""},
    {"opaque_forbidden", "a<b", Kind::opaque, nullptr},
    {"opaque_space", "a b", Kind::opaque, nullptr},
};

class ParseHost : public testing::TestWithParam<HostCase> {};

TEST_P(ParseHost, SerialisesOrFails) {
    const HostCase& c = GetParam();
    const auto host = tallowick::url::parse_host(c.input, c.kind == Kind::opaque);
    if (c.expected == nullptr) {
        ASSERT_FALSE(host) << "parsed to " << *host;
        EXPECT_FALSE(host.error().message.empty());
    } else {
        ASSERT_TRUE(host) << host.error().message;
        EXPECT_EQ(*host, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseHost, testing::ValuesIn(kHosts),
                         [](const testing::TestParamInfo<HostCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
