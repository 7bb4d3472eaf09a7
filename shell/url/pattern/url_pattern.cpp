#include "url_pattern.h"

#include <array>

#include "canonicalize.h"
#include "component.h"
#include "constructor_string_parser.h"
#include "process_init.h"
#include "utf8.h"

namespace tallowick::url {
namespace pattern {

// https://urlpattern.spec.whatwg.org/#url-pattern-struct
struct UrlPatternComponents {
    Component protocol, username, password, hostname, port, pathname, search, hash;
};

namespace {

constexpr std::array<std::string_view, 8> component_names = {
    "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

// The eight component strings of a match input, in component order.
struct MatchInput {
    std::string_view protocol, username, password, hostname, port, pathname, search, hash;
};

MatchInput components_of(const Url& url) {
    return {url.scheme(), url.username(), url.password(), url.hostname(),
            url.port(),   url.pathname(), url.query(),    url.fragment()};
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
    if (input.size() < 2) return false;
    if (input[0] == '[') return true;
    if (input[0] == '{' && input[1] == '[') return true;
    if (input[0] == '\\' && input[1] == '[') return true;
    return false;
}

std::optional<std::string> usv(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return utf8::to_valid(*value);
}

UrlPatternInit usv(const UrlPatternInit& init) {
    return {usv(init.protocol), usv(init.username), usv(init.password),
            usv(init.hostname), usv(init.port),     usv(init.pathname),
            usv(init.search),   usv(init.hash),     usv(init.base_url)};
}

MatchError gave_up(const RegexpGaveUp& why, std::string_view component) noexcept {
    MatchError error;
    error.kind = why.bound == RegexpGaveUp::Bound::steps ? MatchError::Kind::gave_up_steps
                                                         : MatchError::Kind::gave_up_memory;
    error.component = component;
    error.steps = why.steps;
    error.bytes = why.bytes;
    return error;
}

std::expected<bool, MatchError> all_match(const UrlPatternComponents& c,
                                          const MatchInput& in) noexcept {
    const std::array<std::pair<const Component*, std::string_view>, 8> pairs = {{
        {&c.protocol, in.protocol},
        {&c.username, in.username},
        {&c.password, in.password},
        {&c.hostname, in.hostname},
        {&c.port, in.port},
        {&c.pathname, in.pathname},
        {&c.search, in.search},
        {&c.hash, in.hash},
    }};
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto matched = pairs[k].first->matches(pairs[k].second);
        if (!matched) return std::unexpected(gave_up(matched.error(), component_names[k]));
        if (!*matched) return false;
    }
    return true;
}

// The tail of https://urlpattern.spec.whatwg.org/#url-pattern-match: run each
// component and build the result.
std::expected<std::optional<UrlPatternResult>, MatchError> match_components(
    const UrlPatternComponents& c, const MatchInput& in, std::vector<UrlPatternInput> inputs) {
    UrlPatternResult result;
    const std::array<std::pair<const Component*, UrlPatternComponentResult*>, 8> pairs = {{
        {&c.protocol, &result.protocol},
        {&c.username, &result.username},
        {&c.password, &result.password},
        {&c.hostname, &result.hostname},
        {&c.port, &result.port},
        {&c.pathname, &result.pathname},
        {&c.search, &result.search},
        {&c.hash, &result.hash},
    }};
    const std::array<std::string_view, 8> values = {in.protocol, in.username, in.password,
                                                    in.hostname, in.port,     in.pathname,
                                                    in.search,   in.hash};
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        auto groups = pairs[k].first->exec(values[k]);
        if (!groups) return std::unexpected(gave_up(groups.error(), component_names[k]));
        if (!*groups) return std::nullopt;
        pairs[k].second->input = std::string(values[k]);
        pairs[k].second->groups = std::move(**groups);
    }
    result.inputs = std::move(inputs);
    return result;
}

}  // namespace
}  // namespace pattern

using namespace pattern;

// https://urlpattern.spec.whatwg.org/#url-pattern-create
std::expected<UrlPattern, ParseError> UrlPattern::create_from_input(
    const UrlPatternInput& input, std::optional<std::string_view> base_url,
    IgnoreCase ignore_case) {
    // 1-3. The init.
    UrlPatternInit init;
    if (const auto* string = std::get_if<std::string>(&input)) {
        auto parsed = parse_a_constructor_string(utf8::to_valid(*string));
        if (!parsed) return std::unexpected(std::move(parsed.error()));
        init = std::move(*parsed);
        if (!base_url && !init.protocol)
            return std::unexpected(
                ParseError{"relative pattern \"" + *string + "\" needs a base URL"});
        if (base_url) init.base_url = utf8::to_valid(*base_url);
    } else {
        if (base_url)
            return std::unexpected(ParseError{"a base URL cannot accompany a pattern init"});
        init = usv(std::get<UrlPatternInit>(input));
    }
    // 4. Process the init as a pattern.
    auto processed = process_a_url_pattern_init(init, InitType::pattern, {});
    if (!processed) return std::unexpected(std::move(processed.error()));
    UrlPatternInit& p = *processed;
    // 5. Components not given match anything.
    for (std::optional<std::string>* component :
         {&p.protocol, &p.username, &p.password, &p.hostname, &p.port, &p.pathname, &p.search,
          &p.hash}) {
        if (!*component) *component = "*";
    }
    // 6. A special scheme's default port is written as no port.
    if (is_special_scheme(*p.protocol)) {
        if (const auto port = default_port(*p.protocol); port && *p.port == std::to_string(*port))
            p.port = "";
    }
    // 7-16. Compile each component.
    auto components = std::make_shared<UrlPatternComponents>();
    auto compile = [](Component& target, const std::string& value, EncodingCallback callback,
                      const Options& options) -> std::expected<void, ParseError> {
        auto compiled = Component::compile(value, callback, options);
        if (!compiled) return std::unexpected(std::move(compiled.error()));
        target = std::move(*compiled);
        return {};
    };
    Options compile_options = default_options;
    compile_options.ignore_case = ignore_case == IgnoreCase::yes;
    Options path_compile_options = pathname_options;
    path_compile_options.ignore_case = compile_options.ignore_case;
    std::expected<void, ParseError> step;
    if (!(step = compile(components->protocol, *p.protocol, canonicalize_a_protocol,
                         default_options)) ||
        !(step = compile(components->username, *p.username, canonicalize_a_username,
                         default_options)) ||
        !(step = compile(components->password, *p.password, canonicalize_a_password,
                         default_options)) ||
        !(step = compile(components->hostname, *p.hostname,
                         hostname_pattern_is_an_ipv6_address(*p.hostname)
                             ? canonicalize_an_ipv6_hostname
                             : canonicalize_a_hostname,
                         hostname_options)) ||
        !(step = compile(components->port, *p.port, canonicalize_a_port, default_options)))
        return std::unexpected(std::move(step.error()));
    const auto special = protocol_component_matches_a_special_scheme(components->protocol);
    if (!special) {
        return std::unexpected(ParseError{"the protocol pattern \"" + *p.protocol +
                                          "\": " + gave_up(special.error(), "protocol").message()});
    }
    if (*special) {
        step = compile(components->pathname, *p.pathname, canonicalize_a_pathname,
                       path_compile_options);
    } else {
        step = compile(components->pathname, *p.pathname, canonicalize_an_opaque_pathname,
                       compile_options);
    }
    if (!step ||
        !(step = compile(components->search, *p.search, canonicalize_a_search, compile_options)) ||
        !(step = compile(components->hash, *p.hash, canonicalize_a_hash, compile_options)))
        return std::unexpected(std::move(step.error()));
    UrlPattern url_pattern;
    url_pattern.components_ = std::move(components);
    return url_pattern;
}

std::expected<UrlPattern, ParseError> UrlPattern::create(std::string_view input,
                                                         std::optional<std::string_view> base_url,
                                                         IgnoreCase ignore_case) {
    return create_from_input(UrlPatternInput(std::string(input)), base_url, ignore_case);
}

std::expected<UrlPattern, ParseError> UrlPattern::create(const UrlPatternInit& init,
                                                         IgnoreCase ignore_case) {
    return create_from_input(UrlPatternInput(init), std::nullopt, ignore_case);
}

std::string MatchError::message() const {
    switch (kind) {
        case Kind::invalid_arguments:
            return "a base URL cannot accompany an init to match";
        case Kind::gave_up_steps:
            return "the " + std::string(component) + "'s regular expression gave up after " +
                   std::to_string(steps) + " steps";
        case Kind::gave_up_memory:
            return "the " + std::string(component) + "'s regular expression gave up at " +
                   std::to_string(bytes) + " bytes of backtracking state, after " +
                   std::to_string(steps) + " steps";
    }
    return "match error";
}

std::expected<bool, MatchError> UrlPattern::test(const Url& url) const noexcept {
    if (!components_) return false;
    return all_match(*components_, components_of(url));
}

std::expected<std::optional<UrlPatternResult>, MatchError> UrlPattern::exec(const Url& url) const {
    if (!components_) return std::nullopt;
    return match_components(*components_, components_of(url),
                            {UrlPatternInput(std::string(url.href()))});
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
std::expected<std::optional<UrlPatternResult>, MatchError> UrlPattern::exec(
    const UrlPatternInput& input, std::optional<std::string_view> base_url) const {
    if (!components_) return std::optional<UrlPatternResult>();
    // 9-10. The inputs, as given.
    std::vector<UrlPatternInput> inputs{input};
    if (const auto* init = std::get_if<UrlPatternInit>(&input)) {
        // 11. An init: process it as a URL; failure means no match.
        if (base_url) return std::unexpected(MatchError{});
        auto apply_result = process_a_url_pattern_init(
            usv(*init), InitType::url,
            UrlPatternInit{"", "", "", "", "", "", "", "", std::nullopt});
        if (!apply_result) return std::optional<UrlPatternResult>();
        const UrlPatternInit& r = *apply_result;
        const MatchInput in{*r.protocol, *r.username, *r.password, *r.hostname,
                            *r.port,     *r.pathname, *r.search,   *r.hash};
        return match_components(*components_, in, std::move(inputs));
    }
    // 12. A URL string, with an optional base URL string.
    std::optional<Url> base;
    if (base_url) {
        auto parsed_base = parse(utf8::to_valid(*base_url));
        if (!parsed_base) return std::optional<UrlPatternResult>();
        base = std::move(*parsed_base);
        inputs.emplace_back(std::string(*base_url));
    }
    auto url = parse(utf8::to_valid(std::get<std::string>(input)), base ? &*base : nullptr);
    if (!url) return std::optional<UrlPatternResult>();
    return match_components(*components_, components_of(*url), std::move(inputs));
}

std::expected<bool, MatchError> UrlPattern::test(const UrlPatternInput& input,
                                                 std::optional<std::string_view> base_url) const {
    auto result = exec(input, base_url);
    if (!result) return std::unexpected(std::move(result.error()));
    return result->has_value();
}

// The getters answer "" (and false) for a moved-from pattern rather than crash.
std::string_view UrlPattern::protocol() const {
    return components_ ? std::string_view(components_->protocol.pattern_string()) : "";
}
std::string_view UrlPattern::username() const {
    return components_ ? std::string_view(components_->username.pattern_string()) : "";
}
std::string_view UrlPattern::password() const {
    return components_ ? std::string_view(components_->password.pattern_string()) : "";
}
std::string_view UrlPattern::hostname() const {
    return components_ ? std::string_view(components_->hostname.pattern_string()) : "";
}
std::string_view UrlPattern::port() const {
    return components_ ? std::string_view(components_->port.pattern_string()) : "";
}
std::string_view UrlPattern::pathname() const {
    return components_ ? std::string_view(components_->pathname.pattern_string()) : "";
}
std::string_view UrlPattern::search() const {
    return components_ ? std::string_view(components_->search.pattern_string()) : "";
}
std::string_view UrlPattern::hash() const {
    return components_ ? std::string_view(components_->hash.pattern_string()) : "";
}

bool UrlPattern::has_regexp_groups() const {
    if (!components_) return false;
    const UrlPatternComponents& c = *components_;
    return c.protocol.has_regexp_groups() || c.username.has_regexp_groups() ||
           c.password.has_regexp_groups() || c.hostname.has_regexp_groups() ||
           c.port.has_regexp_groups() || c.pathname.has_regexp_groups() ||
           c.search.has_regexp_groups() || c.hash.has_regexp_groups();
}

}  // namespace tallowick::url
