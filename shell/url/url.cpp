// Url: parsing entry points and the URL API getters (https://url.spec.whatwg.org/#api).

#include "url.h"

#include "host.h"
#include "url_record.h"

namespace tallowick::url {

namespace detail {

std::expected<Url, Failure> parse_with_state_machine(std::string_view input, const Url* base) {
    // The record and the cleaned input are reused between calls on a thread, so a
    // parse allocates nothing but the finished URL's buffer once they have grown.
    thread_local UrlRecord record;
    thread_local std::string cleaned;
    record.clear();
    const std::string_view text = clean_input(input, /*trim=*/true, cleaned);
    const auto parsed = basic_parse(text, base, record, std::nullopt);
    auto url = parsed ? UrlBuilder::build(record) : std::unexpected(parsed.error());
    // A thread keeps no more than a modest scratch record between calls.
    constexpr std::size_t kKeptCapacity = 64 * 1024;
    if (record.path.capacity() > kKeptCapacity || record.query.capacity() > kKeptCapacity ||
        record.fragment.capacity() > kKeptCapacity || cleaned.capacity() > kKeptCapacity) {
        record = UrlRecord{};
        cleaned = std::string{};
    }
    return url;
}

}  // namespace detail

std::expected<Url, ParseError> parse(std::string_view input, const Url* base) {
    if (auto simple = detail::UrlBuilder::parse_simple(input)) return std::move(*simple);
    auto url = detail::parse_with_state_machine(input, base);
    if (!url) return std::unexpected(ParseError{std::string(url.error())});
    return std::move(*url);
}

bool basic_parse_with_override(std::string_view input, Url& url, State state_override) {
    detail::UrlRecord record;
    detail::UrlBuilder::decompose(url, record);
    if (state_override == State::query && !record.has_query) record.has_query = true;
    if (state_override == State::fragment && !record.has_fragment) record.has_fragment = true;
    if (state_override == State::opaque_path && !record.opaque_path && record.path.empty())
        record.opaque_path = true;
    std::string cleaned;
    const std::string_view text = detail::clean_input(input, /*trim=*/false, cleaned);
    const bool ok = detail::basic_parse(text, nullptr, record, state_override).has_value();
    // The record keeps what the parser changed, even before a failure.
    if (auto rebuilt = detail::UrlBuilder::build(record)) {
        url = std::move(*rebuilt);
        return ok;
    }
    return false;
}

std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque) {
    std::string host;
    const auto kind = detail::parse_host_into(input, is_opaque, host);
    if (!kind) return std::unexpected(ParseError{std::string(kind.error())});
    return host;
}

Url Url::with_scheme(std::string_view scheme) {
    detail::UrlRecord record;
    record.set_scheme(scheme);
    auto url = detail::UrlBuilder::build(record);
    return url ? std::move(*url) : Url();
}

std::string_view Url::href() const { return buffer_; }

std::string_view Url::protocol() const {
    return std::string_view(buffer_).substr(0, scheme_end_ + 1);
}

std::string_view Url::scheme() const { return std::string_view(buffer_).substr(0, scheme_end_); }

std::string_view Url::username() const {
    return std::string_view(buffer_).substr(username_start_, username_end_ - username_start_);
}

std::string_view Url::password() const {
    return std::string_view(buffer_).substr(password_start_, password_end_ - password_start_);
}

std::string_view Url::host() const {
    if (host_kind_ == HostKind::none) return {};
    return std::string_view(buffer_).substr(host_start_, pathname_start_ - host_start_);
}

std::string_view Url::hostname() const {
    return std::string_view(buffer_).substr(host_start_, host_end_ - host_start_);
}

std::string_view Url::port() const { return std::string_view(port_text_, port_length_); }

std::string_view Url::pathname() const {
    const std::uint32_t end = search_start_ != npos ? search_start_
                              : hash_start_ != npos ? hash_start_
                                                    : static_cast<std::uint32_t>(buffer_.size());
    return std::string_view(buffer_).substr(pathname_start_, end - pathname_start_);
}

std::string_view Url::query() const {
    if (search_start_ == npos) return {};
    const std::uint32_t end =
        hash_start_ != npos ? hash_start_ : static_cast<std::uint32_t>(buffer_.size());
    return std::string_view(buffer_).substr(search_start_ + 1, end - search_start_ - 1);
}

std::string_view Url::fragment() const {
    if (hash_start_ == npos) return {};
    return std::string_view(buffer_).substr(hash_start_ + 1);
}

std::string_view Url::search() const {
    const std::string_view q = query();
    return q.empty() ? q : std::string_view(buffer_).substr(search_start_, q.size() + 1);
}

std::string_view Url::hash() const {
    const std::string_view f = fragment();
    return f.empty() ? f : std::string_view(buffer_).substr(hash_start_);
}

std::string_view Url::href_without_fragment() const {
    return std::string_view(buffer_).substr(0, hash_start_ != npos ? hash_start_ : buffer_.size());
}

bool Url::is_special() const { return special_; }
HostKind Url::host_kind() const { return host_kind_; }
bool Url::has_opaque_path() const { return opaque_path_; }
bool Url::has_query() const { return search_start_ != npos; }
bool Url::has_fragment() const { return hash_start_ != npos; }
bool Url::includes_credentials() const {
    return username_end_ != username_start_ || password_end_ != password_start_;
}

std::optional<std::uint16_t> Url::port_number() const {
    return has_port_ ? std::optional<std::uint16_t>(port_) : std::nullopt;
}

}  // namespace tallowick::url
