// URL Pattern: create a pattern from a constructor string, then test() and exec() it.
// The input's first byte holds flags (1: ignore case; 2: the third line is the
// pattern's base URL), then the lines are: pattern, address to match, base URL.
// Checks: test() and exec() agree, and agree between a parsed Url and its text; a
// group's value is part of its component's input; and the component patterns it
// reports make a pattern again, with the same component patterns once normalised.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "url.h"
#include "url_pattern.h"

namespace {

using namespace tallowick;

void check_groups(const url::UrlPatternComponentResult& component) {
    for (const auto& [name, value] : component.groups) {
        if (!value) continue;
        TALLOWICK_FUZZ_CHECK(component.input.find(*value) != std::string::npos,
                             "group %s = \"%s\" is not part of \"%s\"", name.c_str(),
                             value->c_str(), component.input.c_str());
    }
}

void check_result(const url::UrlPatternResult& result) {
    for (const auto* component :
         {&result.protocol, &result.username, &result.password, &result.hostname, &result.port,
          &result.pathname, &result.search, &result.hash}) {
        check_groups(*component);
    }
}

// A pattern from the component patterns of `pattern`, given as an init. An init's hash
// loses one leading "#" (and its search one "?"), so those are escaped here.
std::expected<url::UrlPattern, url::ParseError> rebuilt(const url::UrlPattern& pattern,
                                                        url::IgnoreCase ignore_case) {
    auto escaped_first = [](std::string_view text, char c) {
        return text.starts_with(c) ? "\\" + std::string(text) : std::string(text);
    };
    url::UrlPatternInit init;
    init.protocol = std::string(pattern.protocol());
    init.username = std::string(pattern.username());
    init.password = std::string(pattern.password());
    init.hostname = std::string(pattern.hostname());
    init.port = std::string(pattern.port());
    init.pathname = std::string(pattern.pathname());
    init.search = escaped_first(pattern.search(), '?');
    init.hash = escaped_first(pattern.hash(), '#');
    return url::UrlPattern::create(init, ignore_case);
}

bool same_components(const url::UrlPattern& a, const url::UrlPattern& b) {
    return a.protocol() == b.protocol() && a.username() == b.username() &&
           a.password() == b.password() && a.hostname() == b.hostname() && a.port() == b.port() &&
           a.pathname() == b.pathname() && a.search() == b.search() && a.hash() == b.hash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const auto fields = fuzz::split_fields(data + 1, size - 1, 3);
    const url::IgnoreCase ignore_case = (flags & 1) ? url::IgnoreCase::yes : url::IgnoreCase::no;
    std::optional<std::string_view> base;
    if ((flags & 2) && fields.size() > 2) base = fields[2];
    auto pattern = url::UrlPattern::create(fields[0], base, ignore_case);
    if (!pattern) return 0;

    // The component patterns it reports make a pattern again, and from then on the
    // same one. (Once, they may normalise: "http://:80 " has the port pattern "80", which
    // as a port of its own is http's default port and so becomes "".) The standard does
    // not promise that every component pattern parses again: fixed texts around an empty
    // group with a modifier are canonicalised apart ("http://680{}?1" has the hostname
    // pattern "0.0.2.1680.0.0.1"); "\[" is an IPv6 hostname pattern but its component
    // pattern "[" is not; and a wildcard written "{*}" before another one ("/{*}*?")
    // reads the second "*" as its modifier. Such a pattern is not rebuilt; one that
    // parses again must stay the same.
    if (const auto again = rebuilt(*pattern, ignore_case)) {
        const auto third = rebuilt(*again, ignore_case);
        TALLOWICK_FUZZ_CHECK(third.has_value(), "pattern from its components fails: %s",
                             third ? "" : third.error().message.c_str());
        TALLOWICK_FUZZ_CHECK(same_components(*again, *third),
                             "component patterns change when built again");
        TALLOWICK_FUZZ_CHECK(again->has_regexp_groups() == pattern->has_regexp_groups(),
                             "regexp groups");
    }

    if (fields.size() < 2) return 0;
    const url::UrlPatternInput input{std::string(fields[1])};
    const auto tested = pattern->test(input);
    const auto executed = pattern->exec(input);
    TALLOWICK_FUZZ_CHECK(tested.has_value() == executed.has_value(), "test() and exec() differ");
    if (!tested) {
        TALLOWICK_FUZZ_CHECK(tested.error().gave_up(), "a string input is no TypeError");
        return 0;
    }
    TALLOWICK_FUZZ_CHECK(*tested == executed->has_value(), "test() and exec() differ");
    if (*executed) check_result(**executed);

    // The same through a parsed Url.
    if (const auto address = url::parse(fields[1])) {
        const auto by_url = pattern->test(*address);
        TALLOWICK_FUZZ_CHECK(by_url.has_value() && *by_url == *tested,
                             "test(Url) and test(string) differ");
        const auto exec_url = pattern->exec(*address);
        TALLOWICK_FUZZ_CHECK(exec_url.has_value() && exec_url->has_value() == *tested,
                             "exec(Url) and test(string) differ");
    }
    return 0;
}
