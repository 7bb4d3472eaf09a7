#pragma once
// The invariants of a URL record that the URL fuzz targets check after every parse and
// every setter: the getters are views of one serialisation that agree with each other,
// and the serialisation parses back to itself.

#include <string>

#include "fuzz_support.h"
#include "url.h"

namespace tallowick::fuzz {

// https://url.spec.whatwg.org/#concept-url-serializer, rebuilt from the getters.
inline std::string serialise_from_getters(const url::Url& u) {
    std::string out(u.protocol());
    if (u.has_host()) {
        out += "//";
        if (!u.username().empty() || !u.password().empty()) {
            out += u.username();
            if (!u.password().empty()) {
                out += ':';
                out += u.password();
            }
            out += '@';
        }
        out += u.host();
    } else if (!u.has_opaque_path() && u.pathname().starts_with("//")) {
        out += "/.";
    }
    out += u.pathname();
    if (u.has_query()) {
        out += '?';
        out += u.query();
    }
    if (u.has_fragment()) {
        out += '#';
        out += u.fragment();
    }
    return out;
}

// What parsing a file URL's serialisation gives. Where the protocol setter turned a URL
// of another special scheme into a file URL, the standard keeps two things that its
// parser rewrites when it reads the serialisation back: the host "localhost" (dropped)
// and a first path segment that is a Windows drive letter written with "|" (written
// with ":"). Otherwise it is the serialisation itself.
inline std::string file_url_as_reparsed(const url::Url& u) {
    std::string out = serialise_from_getters(u);
    // A file URL has no credentials and no port: its path follows "file://" and the host.
    std::size_t path = u.protocol().size() + (u.has_host() ? 2 + u.host().size() : 0);
    if (u.has_host() && u.host() == "localhost") {
        path -= u.host().size();
        out.erase(path, u.host().size());
    }
    const std::string_view p = u.pathname();
    const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (p.size() >= 3 && p[0] == '/' && is_alpha(p[1]) && p[2] == '|' &&
        (p.size() == 3 || p[3] == '/')) {
        out[path + 2] = ':';
    }
    return out;
}

inline void check_url_record(const url::Url& u) {
    const std::string_view href = u.href();
    TALLOWICK_FUZZ_CHECK(u.protocol() == std::string(u.scheme()) + ":", "href %.*s",
                         static_cast<int>(href.size()), href.data());
    TALLOWICK_FUZZ_CHECK(serialise_from_getters(u) == href, "href %.*s, from getters %s",
                         static_cast<int>(href.size()), href.data(),
                         serialise_from_getters(u).c_str());
    const std::string expected_host =
        std::string(u.hostname()) + (u.port().empty() ? "" : ":" + std::string(u.port()));
    TALLOWICK_FUZZ_CHECK(!u.has_host() || u.host() == expected_host, "href %.*s",
                         static_cast<int>(href.size()), href.data());
    TALLOWICK_FUZZ_CHECK(
        u.search() ==
            (u.has_query() && !u.query().empty() ? "?" + std::string(u.query()) : std::string()),
        "href %.*s", static_cast<int>(href.size()), href.data());
    TALLOWICK_FUZZ_CHECK(
        u.hash() == (u.has_fragment() && !u.fragment().empty() ? "#" + std::string(u.fragment())
                                                               : std::string()),
        "href %.*s", static_cast<int>(href.size()), href.data());
    TALLOWICK_FUZZ_CHECK(href.starts_with(u.href_without_fragment()), "href %.*s",
                         static_cast<int>(href.size()), href.data());
    TALLOWICK_FUZZ_CHECK(u.port().empty() == !u.port_number().has_value(), "href %.*s",
                         static_cast<int>(href.size()), href.data());
    (void)u.origin();
    // The serialisation is a URL that parses back to itself, or, for a file URL, to what
    // the parser makes of it (file_url_as_reparsed).
    const auto reparsed = url::parse(href);
    TALLOWICK_FUZZ_CHECK(reparsed.has_value(), "href %.*s does not parse: %s",
                         static_cast<int>(href.size()), href.data(),
                         reparsed ? "" : reparsed.error().message.c_str());
    const std::string expected = u.scheme() == "file" ? file_url_as_reparsed(u) : std::string(href);
    TALLOWICK_FUZZ_CHECK(reparsed->href() == expected, "href %.*s parses to %.*s",
                         static_cast<int>(href.size()), href.data(),
                         static_cast<int>(reparsed->href().size()), reparsed->href().data());
}

}  // namespace tallowick::fuzz
