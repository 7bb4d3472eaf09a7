#pragma once
// Where a bridge request comes from: the application's own (local) pages, or a remote
// page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url.h"

namespace tallowick {

// The shell's private schemes. Built-in content is served at
// "<built-in content scheme>://localhost/"; bridge calls go to the call scheme.
inline constexpr std::string_view kBuiltInContentScheme = "tallowick";
inline constexpr std::string_view kBuiltInContentHost = "localhost";
inline constexpr std::string_view kCallScheme = "tallowick-bridge";

struct ShellSchemes {
    std::string built_in_content_scheme{kBuiltInContentScheme};
    std::string built_in_content_host{kBuiltInContentHost};
    // Every custom scheme the shell registers with the web view.
    std::vector<std::string> registered{std::string(kCallScheme),
                                        std::string(kBuiltInContentScheme)};
};

// What classifying an origin needs to know about the application.
struct AccessContext {
    // The address of the application's own pages; without one, rule 2 never applies.
    std::optional<url::Url> front_end_address;
    ShellSchemes schemes;
};

struct RequestOrigin {
    enum class Kind : std::uint8_t { local, remote };

    Kind kind = Kind::local;
    std::optional<url::Url> url;  // the requesting page's URL; remote origins only

    [[nodiscard]] static RequestOrigin local() { return {}; }
    [[nodiscard]] static RequestOrigin remote(url::Url page_url) {
        return {Kind::remote, std::move(page_url)};
    }
    [[nodiscard]] bool is_local() const { return kind == Kind::local; }
};

// The first rule that applies decides:
// 1. scheme and host of the shell's built-in content address: local;
// 2. same scheme, host and port as front_end_address (a port equal to the scheme's
//    default counts as none; path, query and fragment play no part), provided
//    front_end_address can serve as a base URL: local;
// 3. a scheme the shell registered with the web view: local;
// 4. otherwise remote, carrying the URL.
[[nodiscard]] RequestOrigin classify_request_origin(const url::Url& request_url,
                                                    const AccessContext& context);

}  // namespace tallowick
