// A fast path for the URLs a web application mostly meets, such as
// "https://trade.example.com/markets/BTC-USD?interval=1h#chart": when the input is
// already in the form the URL serializer would write, the URL is the input itself and
// only the component offsets need finding. One scan, one copy.

#include <array>

#include "code_points.h"
#include "percent_encoding.h"
#include "url_record.h"

namespace tallowick::url::detail {

namespace {

// What each byte may be in a URL that is already serialised, as bit flags: one table
// lookup per byte.
enum ByteClass : std::uint8_t {
    kPathByte = 1,      // stands for itself in a special URL's path segment
    kQueryByte = 2,     // ... in its query
    kFragmentByte = 4,  // ... in its fragment
    kHostByte = 8,      // kept as it is by domain to ASCII
};

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned b = 0x21; b < 0x7F; ++b) {
        const char c = static_cast<char>(b);
        std::uint8_t flags = 0;
        // "/" ends a segment and "\" is read as "/" in special URLs.
        if (!path_set.contains(c) && c != '/' && c != '\\') flags |= kPathByte;
        if (!special_query_set.contains(c)) flags |= kQueryByte;
        if (!fragment_set.contains(c)) flags |= kFragmentByte;
        if ((c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-' || c == '.') flags |= kHostByte;
        classes[b] = flags;
    }
    return classes;
}();

bool in_class(char c, ByteClass byte_class) {
    return (kByteClasses[static_cast<unsigned char>(c)] & byte_class) != 0;
}

}  // namespace

std::optional<Url> UrlBuilder::parse_simple(std::string_view input) {
    // Scheme: lower-case http, https, ws, wss or ftp, then "://".
    const std::size_t colon = input.find(':');
    if (colon == std::string_view::npos || colon < 2 || colon > 5) return std::nullopt;
    const std::string_view scheme = input.substr(0, colon);
    if (scheme == "file" || !is_special_scheme(scheme)) return std::nullopt;
    if (input.size() < colon + 4 || input[colon + 1] != '/' || input[colon + 2] != '/')
        return std::nullopt;
    const std::size_t size = input.size();

    // Host: a lower-case ASCII domain whose last label does not start with a digit (so
    // it cannot end in a number and be read as an IPv4 address).
    const std::size_t host_start = colon + 3;
    std::size_t i = host_start;
    std::size_t last_label = host_start, label_before_last = host_start;
    while (i < size && in_class(input[i], kHostByte)) {
        if (input[i] == '.') {
            label_before_last = last_label;
            last_label = i + 1;
        }
        ++i;
    }
    const std::size_t host_end = i;
    if (host_end == host_start) return std::nullopt;
    if (last_label == host_end) last_label = label_before_last;  // a trailing "."
    if (last_label < host_end && is_ascii_digit(input[last_label])) return std::nullopt;

    // Port: digits without a leading zero, in range, and not the default port.
    std::optional<std::uint16_t> port;
    if (i < size && input[i] == ':') {
        const std::size_t digits_start = ++i;
        std::uint32_t value = 0;
        while (i < size && is_ascii_digit(input[i]) && i - digits_start < 5)
            value = value * 10 + static_cast<std::uint32_t>(input[i++] - '0');
        const std::size_t length = i - digits_start;
        if (length == 0 || value > 65535 || (input[digits_start] == '0' && length > 1))
            return std::nullopt;
        if (default_port(scheme) == value) return std::nullopt;
        port = static_cast<std::uint16_t>(value);
    }
    if (i < size && input[i] != '/' && input[i] != '?' && input[i] != '#') return std::nullopt;

    // Path: plain bytes, no "." or ".." segments. A missing path is "/".
    const bool path_missing = i == size || input[i] != '/';
    const std::size_t path_start = i;
    if (!path_missing) {
        std::size_t segment_start = ++i;
        for (;; ++i) {
            while (i < size && in_class(input[i], kPathByte)) ++i;
            const std::string_view segment = input.substr(segment_start, i - segment_start);
            if (segment.size() <= 6 &&
                (is_single_dot_segment(segment) || is_double_dot_segment(segment)))
                return std::nullopt;
            if (i == size || input[i] == '?' || input[i] == '#') break;
            if (input[i] != '/') return std::nullopt;
            segment_start = i + 1;
        }
    }
    // Query and fragment: plain bytes.
    std::size_t query_start = Url::npos, fragment_start = Url::npos;
    if (i < size && input[i] == '?') {
        query_start = i++;
        while (i < size && in_class(input[i], kQueryByte)) ++i;
        if (i < size && input[i] != '#') return std::nullopt;
    }
    if (i < size && input[i] == '#') {
        fragment_start = i++;
        while (i < size && in_class(input[i], kFragmentByte)) ++i;
        if (i < size) return std::nullopt;
    }
    if (size + 1 >= Url::npos) return std::nullopt;

    Url url;
    const auto shift = static_cast<std::uint32_t>(path_missing ? 1 : 0);
    if (path_missing) {
        url.buffer_.reserve(size + 1);
        url.buffer_.assign(input.substr(0, path_start));
        url.buffer_.push_back('/');
        url.buffer_.append(input.substr(path_start));
    } else {
        url.buffer_.assign(input);
    }
    url.scheme_end_ = static_cast<std::uint32_t>(colon);
    url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ =
        url.host_start_ = static_cast<std::uint32_t>(host_start);
    url.host_end_ = static_cast<std::uint32_t>(host_end);
    url.pathname_start_ = static_cast<std::uint32_t>(path_start);
    url.search_start_ =
        query_start == Url::npos ? Url::npos : static_cast<std::uint32_t>(query_start) + shift;
    url.hash_start_ = fragment_start == Url::npos
                          ? Url::npos
                          : static_cast<std::uint32_t>(fragment_start) + shift;
    if (port) {
        url.port_ = *port;
        url.has_port_ = true;
        url.port_length_ = static_cast<std::uint8_t>(path_start - host_end - 1);
        input.copy(url.port_text_, url.port_length_, host_end + 1);
    }
    url.host_kind_ = HostKind::domain;
    url.special_ = true;
    url.opaque_path_ = false;
    return url;
}

}  // namespace tallowick::url::detail
