#pragma once
// The URL record the basic URL parser works on (https://url.spec.whatwg.org/#concept-url),
// and its conversion to and from the single-buffer Url.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url.h"

namespace tallowick::url::detail {

using Failure = std::string_view;

// The path is kept serialised: a list path as "/" + segment for each segment (so the
// empty list is "" and a list holding one empty segment is "/"), an opaque path as its
// text. Segments never contain "/", so the list and its serialisation map one to one.
struct UrlRecord {
    std::string scheme;
    std::string username, password;
    std::string host;  // serialised; meaningful unless host_kind is none
    std::string path;
    std::string query, fragment;  // meaningful when has_query / has_fragment
    HostKind host_kind = HostKind::none;
    std::optional<std::uint16_t> port;
    bool special = false;
    bool opaque_path = false;
    bool has_query = false, has_fragment = false;

    void clear();
    void set_scheme(std::string_view value);
    void set_host(std::string_view value, HostKind kind);
    [[nodiscard]] bool has_host() const { return host_kind != HostKind::none; }
    [[nodiscard]] bool has_empty_host() const { return host_kind == HostKind::empty; }
    // https://url.spec.whatwg.org/#include-credentials
    [[nodiscard]] bool includes_credentials() const {
        return !username.empty() || !password.empty();
    }
    [[nodiscard]] bool path_is_empty() const { return path.empty(); }
    void append_path_segment(std::string_view segment) {
        path.push_back('/');
        path.append(segment);
    }
    // https://url.spec.whatwg.org/#shorten-a-urls-path
    void shorten_path();
};

// The first segment of a serialised list path ("" when the list is empty).
std::string_view first_path_segment(std::string_view path);

// Builds the single-buffer Url from a record (the URL serializer, plus the offsets of
// every component), and the record back from a Url.
struct UrlBuilder {
    [[nodiscard]] static std::expected<Url, Failure> build(const UrlRecord& record);
    static void decompose(const Url& url, UrlRecord& record);
    // The common case without the state machine: an ASCII absolute URL of a special
    // scheme other than "file" that is already in serialised form, but for a missing
    // "/" path. Anything else gives nullopt, and the full parser takes over; for every
    // input this accepts, the full parser gives the same URL.
    [[nodiscard]] static std::optional<Url> parse_simple(std::string_view input);
};

// The URL parser without the fast path: clean the input, run the basic URL parser on a
// per-thread record, and build the Url.
[[nodiscard]] std::expected<Url, Failure> parse_with_state_machine(std::string_view input,
                                                                   const Url* base);

// https://url.spec.whatwg.org/#concept-basic-url-parser. With no state override the
// record must be cleared first; with one it holds the URL to change. The input has
// already been through clean_input.
// The base is read through its getters, so that relative parsing copies nothing it
// does not keep. On failure the record keeps what the parser changed before failing,
// as the standard's in-place URL record does; every change is whole, so the record
// is always a valid URL.
[[nodiscard]] std::expected<void, Failure> basic_parse(std::string_view input, const Url* base,
                                                       UrlRecord& url,
                                                       std::optional<State> state_override);

// Removes every ASCII tab or newline and, when trim is true, leading and trailing C0
// controls and spaces; also repairs ill-formed UTF-8. Returns the input itself when it
// needs none of this, otherwise a view of scratch.
[[nodiscard]] std::string_view clean_input(std::string_view input, bool trim, std::string& scratch);

}  // namespace tallowick::url::detail
