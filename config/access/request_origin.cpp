#include "request_origin.h"

#include <algorithm>

namespace tallowick {
namespace {

// True when `base` could express `target` as a relative address: `base` can serve as
// a base URL (https://url.spec.whatwg.org/#url-opaque-path) and both share scheme,
// host and port.
bool expressible_relative_to(const url::Url& target, const url::Url& base) {
    return !base.has_opaque_path() && target.scheme() == base.scheme() &&
           target.host_kind() == base.host_kind() && target.hostname() == base.hostname() &&
           target.port_number() == base.port_number();
}

}  // namespace

RequestOrigin classify_request_origin(const url::Url& request_url, const AccessContext& context) {
    const ShellSchemes& schemes = context.schemes;
    // 1. The shell's own address for built-in content.
    if (request_url.scheme() == schemes.built_in_content_scheme &&
        request_url.hostname() == schemes.built_in_content_host) {
        return RequestOrigin::local();
    }
    // 2. The application's own pages.
    if (context.front_end_address &&
        expressible_relative_to(request_url, *context.front_end_address)) {
        return RequestOrigin::local();
    }
    // 3. The shell's registered schemes.
    if (std::ranges::find(schemes.registered, request_url.scheme()) != schemes.registered.end()) {
        return RequestOrigin::local();
    }
    // 4. Everyone else.
    return RequestOrigin::remote(request_url);
}

}  // namespace tallowick
