#include "url_record.h"

#include <algorithm>

#include "code_points.h"
#include "percent_encoding.h"
#include "utf8.h"

namespace tallowick::url::detail {

void UrlRecord::clear() {
    scheme.clear();
    username.clear();
    password.clear();
    host.clear();
    path.clear();
    query.clear();
    fragment.clear();
    host_kind = HostKind::none;
    port.reset();
    special = opaque_path = has_query = has_fragment = false;
}

void UrlRecord::set_scheme(std::string_view value) {
    scheme.assign(value);
    special = is_special_scheme(value);
}

void UrlRecord::set_host(std::string_view value, HostKind kind) {
    host.assign(value);
    host_kind = kind;
}

std::string_view first_path_segment(std::string_view path) {
    if (path.empty()) return {};
    const std::size_t end = path.find('/', 1);
    return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

void UrlRecord::shorten_path() {
    // 1-2. Only list paths are shortened.
    if (opaque_path) return;
    // 3. A "file" URL keeps its drive letter.
    const std::size_t last = path.rfind('/');
    if (last == std::string::npos) return;
    if (scheme == "file" && last == 0 && is_normalized_windows_drive_letter(path.substr(1))) return;
    // 4. Remove the last segment.
    path.resize(last);
}

namespace {

// Writes the decimal digits of port to out (room for five); returns how many.
std::uint8_t write_port(char* out, std::uint16_t port) {
    char digits[5];
    std::uint8_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + port % 10);
        port = static_cast<std::uint16_t>(port / 10);
    } while (port != 0);
    for (std::uint8_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-url-serializer, recording where each component
// starts and ends.
std::expected<Url, Failure> UrlBuilder::build(const UrlRecord& r) {
    const bool dot_slash = !r.has_host() && !r.opaque_path && r.path.size() > 1 &&
                           r.path[0] == '/' && r.path[1] == '/';
    const std::size_t size =
        r.scheme.size() + 1 +
        (r.has_host() ? 2 + r.username.size() + 1 + r.password.size() + 1 + r.host.size() + 6 : 0) +
        (dot_slash ? 2 : 0) + r.path.size() + 1 + r.query.size() + 1 + r.fragment.size();
    if (size >= Url::npos) return std::unexpected("URL is too long");

    Url url;
    if (r.port) url.port_length_ = write_port(url.port_text_, *r.port);
    std::string& out = url.buffer_;
    out.clear();
    out.reserve(size);
    auto here = [&] { return static_cast<std::uint32_t>(out.size()); };
    // 1. scheme ":"
    out.append(r.scheme);
    url.scheme_end_ = here();
    out.push_back(':');
    url.username_start_ = url.username_end_ = url.password_start_ = url.password_end_ = here();
    if (r.has_host()) {
        // 2. "//" [credentials "@"] host [":" port]
        out.append("//");
        url.username_start_ = here();
        out.append(r.username);
        url.username_end_ = url.password_start_ = url.password_end_ = here();
        if (!r.password.empty()) {
            out.push_back(':');
            url.password_start_ = here();
            out.append(r.password);
            url.password_end_ = here();
        }
        if (r.includes_credentials()) out.push_back('@');
        url.host_start_ = here();
        out.append(r.host);
        url.host_end_ = here();
        if (r.port) {
            out.push_back(':');
            out.append(url.port_text_, url.port_length_);
        }
    } else {
        url.host_start_ = url.host_end_ = here();
        // 3. "/." keeps a path that starts with an empty segment from reading as a host.
        if (dot_slash) out.append("/.");
    }
    // 4. path
    url.pathname_start_ = here();
    out.append(r.path);
    // 5-6. query and fragment
    url.search_start_ = url.hash_start_ = Url::npos;
    if (r.has_query) {
        url.search_start_ = here();
        out.push_back('?');
        out.append(r.query);
    }
    if (r.has_fragment) {
        url.hash_start_ = here();
        out.push_back('#');
        out.append(r.fragment);
    }
    url.port_ = r.port.value_or(0);
    url.has_port_ = r.port.has_value();
    url.host_kind_ = r.host_kind;
    url.special_ = r.special;
    url.opaque_path_ = r.opaque_path;
    return url;
}

void UrlBuilder::decompose(const Url& url, UrlRecord& r) {
    r.scheme.assign(url.scheme());
    r.special = url.special_;
    r.username.assign(url.username());
    r.password.assign(url.password());
    r.host.assign(url.hostname());
    r.host_kind = url.host_kind_;
    r.port = url.port_number();
    r.path.assign(url.pathname());
    r.opaque_path = url.opaque_path_;
    r.has_query = url.has_query();
    r.query.assign(url.query());
    r.has_fragment = url.has_fragment();
    r.fragment.assign(url.fragment());
}

std::string_view clean_input(std::string_view input, bool trim, std::string& scratch) {
    // Leading and trailing C0 control or space.
    if (trim) {
        while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
        while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
    }
    bool has_tab_or_newline = false, has_non_ascii = false;
    for (char c : input) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 0x0D && u < 0x80) [[likely]]
            continue;
        has_tab_or_newline |= is_ascii_tab_or_newline(c);
        has_non_ascii |= u >= 0x80;
    }
    // Ill-formed UTF-8 becomes U+FFFD, as decoding bytes to a string would do.
    bool in_scratch = false;
    if (has_non_ascii && utf8::repair(input, scratch)) in_scratch = true;
    // Every ASCII tab or newline goes.
    if (has_tab_or_newline) {
        if (!in_scratch) scratch.assign(input);
        scratch.erase(std::remove_if(scratch.begin(), scratch.end(), is_ascii_tab_or_newline),
                      scratch.end());
        in_scratch = true;
    }
    return in_scratch ? std::string_view(scratch) : input;
}

}  // namespace tallowick::url::detail
