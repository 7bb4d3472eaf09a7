#include "process_init.h"

#include "canonicalize.h"
#include "pattern_parser.h"

namespace tallowick::url::pattern {
namespace {

using Result = std::expected<std::string, ParseError>;

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_a_base_url_string(std::string_view input, InitType type) {
    if (type != InitType::pattern) return std::string(input);
    return escape_a_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_an_absolute_pathname(std::string_view input, InitType type) {
    if (input.empty()) return false;
    if (input[0] == '/') return true;
    if (type == InitType::url) return false;
    if (input.size() < 2) return false;
    if (input[0] == '\\' && input[1] == '/') return true;
    if (input[0] == '{' && input[1] == '/') return true;
    return false;
}

// https://urlpattern.spec.whatwg.org/#process-protocol-for-init
Result process_protocol_for_init(std::string_view value, InitType type) {
    std::string_view stripped_value = value;
    if (stripped_value.ends_with(':')) stripped_value.remove_suffix(1);
    if (type == InitType::pattern) return std::string(stripped_value);
    return canonicalize_a_protocol(stripped_value);
}

// https://urlpattern.spec.whatwg.org/#process-username-for-init
Result process_username_for_init(std::string_view value, InitType type) {
    if (type == InitType::pattern) return std::string(value);
    return canonicalize_a_username(value);
}

// https://urlpattern.spec.whatwg.org/#process-password-for-init
Result process_password_for_init(std::string_view value, InitType type) {
    if (type == InitType::pattern) return std::string(value);
    return canonicalize_a_password(value);
}

// https://urlpattern.spec.whatwg.org/#process-hostname-for-init
Result process_hostname_for_init(std::string_view value, InitType type) {
    if (type == InitType::pattern) return std::string(value);
    return canonicalize_a_hostname(value);
}

// https://urlpattern.spec.whatwg.org/#process-port-for-init
Result process_port_for_init(std::string_view port_value,
                             const std::optional<std::string>& protocol_value, InitType type) {
    if (type == InitType::pattern) return std::string(port_value);
    return canonicalize_a_port_for_protocol(
        port_value,
        protocol_value ? std::optional<std::string_view>(*protocol_value) : std::nullopt);
}

// https://urlpattern.spec.whatwg.org/#process-pathname-for-init
Result process_pathname_for_init(std::string_view pathname_value,
                                 const std::optional<std::string>& protocol_value, InitType type) {
    if (type == InitType::pattern) return std::string(pathname_value);
    if (!protocol_value || protocol_value->empty() || is_special_scheme(*protocol_value))
        return canonicalize_a_pathname(pathname_value);
    return canonicalize_an_opaque_pathname(pathname_value);
}

// https://urlpattern.spec.whatwg.org/#process-search-for-init
Result process_search_for_init(std::string_view value, InitType type) {
    std::string_view stripped_value = value;
    if (stripped_value.starts_with('?')) stripped_value.remove_prefix(1);
    if (type == InitType::pattern) return std::string(stripped_value);
    return canonicalize_a_search(stripped_value);
}

// https://urlpattern.spec.whatwg.org/#process-hash-for-init
Result process_hash_for_init(std::string_view value, InitType type) {
    std::string_view stripped_value = value;
    if (stripped_value.starts_with('#')) stripped_value.remove_prefix(1);
    if (type == InitType::pattern) return std::string(stripped_value);
    return canonicalize_a_hash(stripped_value);
}

// Assigns a processed value or passes its error on.
bool assign(std::optional<std::string>& target, Result value, ParseError& error) {
    if (!value) {
        error = std::move(value.error());
        return false;
    }
    target = std::move(*value);
    return true;
}

}  // namespace

std::expected<UrlPatternInit, ParseError> process_a_url_pattern_init(
    const UrlPatternInit& init, InitType type, const UrlPatternInit& defaults) {
    // 1-9. Start from the given component values.
    UrlPatternInit result = defaults;
    result.base_url.reset();
    // 10-11. Inherit from the base URL what the init does not override.
    std::optional<Url> base_url;
    if (init.base_url) {
        auto parsed = parse(*init.base_url);
        if (!parsed)
            return std::unexpected(ParseError{"invalid base URL: \"" + *init.base_url + "\""});
        base_url = std::move(*parsed);
        const Url& base = *base_url;
        const bool has_protocol = init.protocol.has_value();
        const bool has_hostname = init.hostname.has_value();
        const bool has_port = init.port.has_value();
        const bool has_pathname = init.pathname.has_value();
        const bool has_search = init.search.has_value();
        const bool has_hash = init.hash.has_value();
        if (!has_protocol) result.protocol = process_a_base_url_string(base.scheme(), type);
        if (type != InitType::pattern && !has_protocol && !has_hostname && !has_port &&
            !init.username)
            result.username = process_a_base_url_string(base.username(), type);
        if (type != InitType::pattern && !has_protocol && !has_hostname && !has_port &&
            !init.username && !init.password)
            result.password = process_a_base_url_string(base.password(), type);
        if (!has_protocol && !has_hostname)
            result.hostname = process_a_base_url_string(base.hostname(), type);
        if (!has_protocol && !has_hostname && !has_port) result.port = std::string(base.port());
        if (!has_protocol && !has_hostname && !has_port && !has_pathname)
            result.pathname = process_a_base_url_string(base.pathname(), type);
        if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search)
            result.search = process_a_base_url_string(base.query(), type);
        if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search &&
            !has_hash)
            result.hash = process_a_base_url_string(base.fragment(), type);
    }
    // 12-19. Process each component the init gives.
    ParseError error;
    if (init.protocol &&
        !assign(result.protocol, process_protocol_for_init(*init.protocol, type), error))
        return std::unexpected(std::move(error));
    if (init.username &&
        !assign(result.username, process_username_for_init(*init.username, type), error))
        return std::unexpected(std::move(error));
    if (init.password &&
        !assign(result.password, process_password_for_init(*init.password, type), error))
        return std::unexpected(std::move(error));
    if (init.hostname &&
        !assign(result.hostname, process_hostname_for_init(*init.hostname, type), error))
        return std::unexpected(std::move(error));
    if (init.port &&
        !assign(result.port, process_port_for_init(*init.port, result.protocol, type), error))
        return std::unexpected(std::move(error));
    if (init.pathname) {
        std::string pathname = *init.pathname;
        // A relative pathname resolves against the base URL's path up to its last "/".
        // (The step applies when the base URL does not have an opaque path; the
        // web-platform-tests data confirms this reading.)
        if (base_url && !base_url->has_opaque_path() && !is_an_absolute_pathname(pathname, type)) {
            const std::string base_url_path = process_a_base_url_string(base_url->pathname(), type);
            const std::size_t slash_index = base_url_path.rfind('/');
            if (slash_index != std::string::npos) {
                std::string new_pathname = base_url_path.substr(0, slash_index + 1);
                new_pathname += pathname;
                pathname = std::move(new_pathname);
            }
        }
        if (!assign(result.pathname, process_pathname_for_init(pathname, result.protocol, type),
                    error))
            return std::unexpected(std::move(error));
    }
    if (init.search && !assign(result.search, process_search_for_init(*init.search, type), error))
        return std::unexpected(std::move(error));
    if (init.hash && !assign(result.hash, process_hash_for_init(*init.hash, type), error))
        return std::unexpected(std::move(error));
    return result;
}

}  // namespace tallowick::url::pattern
