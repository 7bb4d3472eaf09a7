#pragma once
// WHATWG URL Pattern Standard: https://urlpattern.spec.whatwg.org/

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "url.h"

namespace tallowick::url {

enum class IgnoreCase : bool { no, yes };

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
struct UrlPatternInit {
    std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash,
        base_url;

    friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

// URLPatternInput: a constructor string (or URL string) or a URLPatternInit.
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterncomponentresult
struct UrlPatternComponentResult {
    std::string input;
    // Group name and value, in pattern order; nullopt for a group that did not take part
    // (the standard's undefined).
    std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternresult
struct UrlPatternResult {
    std::vector<UrlPatternInput> inputs;
    UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

// Why test() or exec() could not answer. Giving up is not "no match": code that grants
// anything on a match must refuse when a match gives up.
struct MatchError {
    enum class Kind : std::uint8_t {
        invalid_arguments,  // the standard's TypeError: an init given with a base URL
        gave_up_steps,      // a component's regular expression ran out of steps
        gave_up_memory,     // ... or would have needed more memory than it may use
    };
    Kind kind = Kind::invalid_arguments;
    std::string_view component;  // the component being matched when it gave up
    std::uint64_t steps = 0;     // steps taken when it gave up
    std::uint64_t bytes = 0;     // memory held (or asked for) when it gave up

    [[nodiscard]] bool gave_up() const noexcept { return kind != Kind::invalid_arguments; }
    // For people, e.g. "the pathname's regular expression gave up after 1000001 steps".
    [[nodiscard]] std::string message() const;
};

namespace pattern {
struct UrlPatternComponents;
}

class UrlPattern {
public:
    // new URLPattern(input, baseURL?, options?) with a constructor string.
    [[nodiscard]] static std::expected<UrlPattern, ParseError> create(
        std::string_view input, std::optional<std::string_view> base_url = std::nullopt,
        IgnoreCase ignore_case = IgnoreCase::no);
    // new URLPattern(init, options?)
    [[nodiscard]] static std::expected<UrlPattern, ParseError> create(
        const UrlPatternInit& init, IgnoreCase ignore_case = IgnoreCase::no);
    // The standard's "create" with either kind of input; a base URL given alongside an
    // init is an error, as it is there.
    [[nodiscard]] static std::expected<UrlPattern, ParseError> create_from_input(
        const UrlPatternInput& input, std::optional<std::string_view> base_url,
        IgnoreCase ignore_case);

    // test() against a parsed URL. Allocation-free for patterns without custom regular
    // expressions; never throws. The error: a component's regular expression gave up.
    [[nodiscard]] std::expected<bool, MatchError> test(const Url& url) const noexcept;
    // test(input, baseURL?) and exec(input, baseURL?). The errors: the standard's
    // TypeError (an init given with a base URL), or a component's regular expression
    // gave up; an input that does not parse simply does not match.
    [[nodiscard]] std::expected<bool, MatchError> test(
        const UrlPatternInput& input,
        std::optional<std::string_view> base_url = std::nullopt) const;
    [[nodiscard]] std::expected<std::optional<UrlPatternResult>, MatchError> exec(
        const UrlPatternInput& input,
        std::optional<std::string_view> base_url = std::nullopt) const;
    [[nodiscard]] std::expected<std::optional<UrlPatternResult>, MatchError> exec(
        const Url& url) const;

    // The component patterns, as the getters of the standard's API give them.
    [[nodiscard]] std::string_view protocol() const;
    [[nodiscard]] std::string_view username() const;
    [[nodiscard]] std::string_view password() const;
    [[nodiscard]] std::string_view hostname() const;
    [[nodiscard]] std::string_view port() const;
    [[nodiscard]] std::string_view pathname() const;
    [[nodiscard]] std::string_view search() const;
    [[nodiscard]] std::string_view hash() const;
    [[nodiscard]] bool has_regexp_groups() const;

private:
    UrlPattern() = default;
    // Immutable once built, so copies share it.
    std::shared_ptr<const pattern::UrlPatternComponents> components_;
};

}  // namespace tallowick::url
