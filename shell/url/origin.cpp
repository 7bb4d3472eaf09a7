// Origins: https://url.spec.whatwg.org/#origin and https://html.spec.whatwg.org/#origin

#include <string>

#include "url.h"

namespace tallowick::url {

// https://url.spec.whatwg.org/#concept-url-origin
Origin Url::origin_tuple() const {
    const std::string_view s = scheme();
    // "blob": the origin of the URL in its path, when that is an http(s) URL.
    if (s == "blob") {
        const auto inner = parse(pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https"))
            return inner->origin_tuple();
        return Origin{};
    }
    // "ftp", "http", "https", "ws", "wss": the tuple (scheme, host, port).
    if (s == "ftp" || s == "http" || s == "https" || s == "ws" || s == "wss")
        return Origin{false, std::string(s), std::string(hostname()), port_number()};
    // "file" and everything else: an opaque origin.
    return Origin{};
}

std::string Url::origin() const { return origin_tuple().serialize(); }

// https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
std::string Origin::serialize() const {
    if (opaque) return "null";
    std::string out = scheme;
    out.append("://");
    out.append(host);
    if (port) {
        out.push_back(':');
        out.append(std::to_string(*port));
    }
    return out;
}

// https://html.spec.whatwg.org/multipage/browsers.html#same-origin
bool Origin::same_origin(const Origin& other) const {
    if (opaque || other.opaque) return false;
    return scheme == other.scheme && host == other.host && port == other.port;
}

}  // namespace tallowick::url
