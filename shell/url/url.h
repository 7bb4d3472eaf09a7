#pragma once
// WHATWG URL Standard: URL records, the basic URL parser and the URL API getters.
// https://url.spec.whatwg.org/

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tallowick::url {

namespace detail {
struct UrlBuilder;
}

// A parse failure: never an exception. `message` is for people.
struct ParseError {
    std::string message;
};

enum class HostKind : std::uint8_t {
    none,    // the URL has no host (e.g. "mailto:", "about:blank")
    empty,   // the empty host (e.g. "file:///x")
    domain,  // a domain after domain-to-ASCII (special schemes)
    ipv4,
    ipv6,
    opaque,  // the host of a non-special URL, percent-encoded as written
};

// https://url.spec.whatwg.org/#concept-origin
struct Origin {
    bool opaque = true;
    std::string scheme;                           // tuple origins only
    std::string host;                             // serialised host
    std::optional<std::uint16_t> port;            // none when absent or the scheme's default
    [[nodiscard]] std::string serialize() const;  // "null" when opaque
    [[nodiscard]] bool same_origin(const Origin& other) const;  // opaque never equals
};

// https://url.spec.whatwg.org/#scheme-start-state and the states that follow.
enum class State : std::uint8_t {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    hostname,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// A parsed URL record. Components are kept serialised in one buffer, so the getters
// return views into it; a view is valid until the Url is changed or destroyed.
class Url {
public:
    // --- URL API getters (https://url.spec.whatwg.org/#api) ---
    [[nodiscard]] std::string_view href() const;
    [[nodiscard]] std::string origin() const;         // serialised origin
    [[nodiscard]] std::string_view protocol() const;  // scheme + ":"
    [[nodiscard]] std::string_view username() const;
    [[nodiscard]] std::string_view password() const;
    [[nodiscard]] std::string_view host() const;      // hostname, plus ":" + port if any
    [[nodiscard]] std::string_view hostname() const;  // the serialised host ("" if none)
    [[nodiscard]] std::string_view port() const;      // "" when none (the default port is none)
    [[nodiscard]] std::string_view pathname() const;
    [[nodiscard]] std::string_view search() const;  // "" or "?" + query
    [[nodiscard]] std::string_view hash() const;    // "" or "#" + fragment

    // --- Cheap questions for the shell ---
    [[nodiscard]] std::string_view scheme() const;  // without ":"
    [[nodiscard]] bool is_special() const;
    [[nodiscard]] HostKind host_kind() const;
    [[nodiscard]] bool has_host() const { return host_kind() != HostKind::none; }
    // The port, with the scheme's default port counting as none.
    [[nodiscard]] std::optional<std::uint16_t> port_number() const;
    [[nodiscard]] bool has_opaque_path() const;
    [[nodiscard]] bool has_query() const;     // query is non-null (may be empty)
    [[nodiscard]] bool has_fragment() const;  // fragment is non-null (may be empty)
    [[nodiscard]] Origin origin_tuple() const;

    // --- URL API setters (https://url.spec.whatwg.org/#urlutils-members) ---
    // Each runs the basic URL parser with the matching state override, as the
    // standard's setters do; invalid input leaves the URL unchanged, except for what
    // the standard itself keeps (set_host("example.com:99999") sets the host and keeps
    // the old port). Ill-formed UTF-8 in the value is read as U+FFFD.
    void set_protocol(std::string_view);
    void set_username(std::string_view);
    void set_password(std::string_view);
    void set_host(std::string_view);
    void set_hostname(std::string_view);
    void set_port(std::string_view);
    void set_pathname(std::string_view);
    void set_search(std::string_view);
    void set_hash(std::string_view);

    // --- Components without their delimiters, for code that works on the record ---
    [[nodiscard]] std::string_view query() const;     // "" when null; see has_query()
    [[nodiscard]] std::string_view fragment() const;  // "" when null; see has_fragment()
    // href without "#" + fragment (https://url.spec.whatwg.org/#url-serializing with
    // exclude fragment).
    [[nodiscard]] std::string_view href_without_fragment() const;
    [[nodiscard]] bool includes_credentials() const;

    // A new URL record (empty path, no host) with the given scheme, set directly rather
    // than parsed: URL Pattern's "canonicalize a port" starts from one.
    [[nodiscard]] static Url with_scheme(std::string_view scheme);

    friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

private:
    friend struct detail::UrlBuilder;
    static constexpr std::uint32_t npos = 0xFFFF'FFFF;
    // The serialised URL (href); every getter is a view into it:
    //   scheme ":" ["//" [username [":" password] "@"] host [":" port]] ["/."] path
    //   ["?" query] ["#" fragment]
    // A default-constructed Url is the standard's new URL record: empty scheme, null
    // host, empty path.
    std::string buffer_ = ":";
    std::uint32_t scheme_end_ = 0;  // the ":" after the scheme
    std::uint32_t username_start_ = 1, username_end_ = 1;
    std::uint32_t password_start_ = 1, password_end_ = 1;
    std::uint32_t host_start_ = 1, host_end_ = 1;
    std::uint32_t pathname_start_ = 1;
    std::uint32_t search_start_ = npos, hash_start_ = npos;  // the "?" and the "#"
    // The port also lives outside buffer_: a URL without a host can hold a port (as URL
    // Pattern's canonicalisers' URLs do) that href does not show.
    std::uint16_t port_ = 0;
    bool has_port_ = false;
    std::uint8_t port_length_ = 0;
    char port_text_[5] = {};
    HostKind host_kind_ = HostKind::none;
    bool special_ = false, opaque_path_ = false;
};

// https://url.spec.whatwg.org/#concept-url-parser (no base: pass nullptr). Thread-safe.
// The input is UTF-8; ill-formed sequences are read as U+FFFD, as decoding bytes to a
// string does (https://encoding.spec.whatwg.org/#utf-8-decode).
[[nodiscard]] std::expected<Url, ParseError> parse(std::string_view input,
                                                   const Url* base = nullptr);

// https://url.spec.whatwg.org/#concept-basic-url-parser with a URL and a state
// override, for the setters and for URL Pattern canonicalisation. Returns false when
// the parser returns failure (the URL is then unchanged); true when it completes or
// returns early without failure (which may leave the URL unchanged, as the standard
// says). Two conveniences for the URL Pattern canonicalisers, which start from a new
// URL record: with State::query or State::fragment a null query or fragment is first
// set to the empty string, and with State::opaque_path an empty path list first
// becomes the empty opaque path.
[[nodiscard]] bool basic_parse_with_override(std::string_view input, Url& url,
                                             State state_override);

// https://url.spec.whatwg.org/#concept-host-parser; returns the serialised host.
[[nodiscard]] std::expected<std::string, ParseError> parse_host(std::string_view input,
                                                                bool is_opaque);

// https://url.spec.whatwg.org/#special-scheme and #default-port
[[nodiscard]] bool is_special_scheme(std::string_view scheme);
[[nodiscard]] std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace tallowick::url
