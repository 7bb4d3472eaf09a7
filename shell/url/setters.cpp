// The URL API setters: https://url.spec.whatwg.org/#urlutils-members
//
// Each works on the URL record and runs the basic URL parser with a state override;
// the URL keeps whatever the parser changed, as the standard's setters do.

#include "percent_encoding.h"
#include "url_record.h"
#include "utf8.h"

namespace tallowick::url {

namespace {

// https://url.spec.whatwg.org/#cannot-have-a-username-password-port
bool cannot_have_username_password_port(const Url& url) {
    return url.host_kind() == HostKind::none || url.host_kind() == HostKind::empty ||
           url.scheme() == "file";
}

// Sets username or password to the value, percent-encoded with the userinfo set.
void set_credential(Url& url, std::string_view value, std::string detail::UrlRecord::*field) {
    if (cannot_have_username_password_port(url)) return;
    detail::UrlRecord record;
    detail::UrlBuilder::decompose(url, record);
    std::string repaired;
    if (utf8::repair(value, repaired)) value = repaired;
    (record.*field).clear();
    detail::append_percent_encoded(record.*field, value, detail::userinfo_set);
    if (auto rebuilt = detail::UrlBuilder::build(record)) url = std::move(*rebuilt);
}

}  // namespace

void Url::set_protocol(std::string_view value) {
    // Parse value + ":" from the scheme start state.
    std::string input(value);
    input.push_back(':');
    (void)basic_parse_with_override(input, *this, State::scheme_start);
}

void Url::set_username(std::string_view value) {
    set_credential(*this, value, &detail::UrlRecord::username);
}

void Url::set_password(std::string_view value) {
    set_credential(*this, value, &detail::UrlRecord::password);
}

void Url::set_host(std::string_view value) {
    if (opaque_path_) return;
    (void)basic_parse_with_override(value, *this, State::host);
}

void Url::set_hostname(std::string_view value) {
    if (opaque_path_) return;
    (void)basic_parse_with_override(value, *this, State::hostname);
}

void Url::set_port(std::string_view value) {
    if (cannot_have_username_password_port(*this)) return;
    if (value.empty()) {
        detail::UrlRecord record;
        detail::UrlBuilder::decompose(*this, record);
        record.port.reset();
        if (auto rebuilt = detail::UrlBuilder::build(record)) *this = std::move(*rebuilt);
        return;
    }
    (void)basic_parse_with_override(value, *this, State::port);
}

void Url::set_pathname(std::string_view value) {
    if (opaque_path_) return;
    // Empty the path, then parse from the path start state.
    detail::UrlRecord record;
    detail::UrlBuilder::decompose(*this, record);
    record.path.clear();
    auto rebuilt = detail::UrlBuilder::build(record);
    if (!rebuilt) return;
    Url emptied = std::move(*rebuilt);
    if (basic_parse_with_override(value, emptied, State::path_start)) *this = std::move(emptied);
}

void Url::set_search(std::string_view value) {
    // The empty string removes the query; otherwise a leading "?" is dropped and the
    // rest replaces the query.
    detail::UrlRecord record;
    detail::UrlBuilder::decompose(*this, record);
    record.query.clear();
    record.has_query = !value.empty();
    if (!value.empty() && value.front() == '?') value.remove_prefix(1);
    auto rebuilt = detail::UrlBuilder::build(record);
    if (!rebuilt) return;
    *this = std::move(*rebuilt);
    if (record.has_query) (void)basic_parse_with_override(value, *this, State::query);
}

void Url::set_hash(std::string_view value) {
    // As set_search, for the fragment and "#".
    detail::UrlRecord record;
    detail::UrlBuilder::decompose(*this, record);
    record.fragment.clear();
    record.has_fragment = !value.empty();
    if (!value.empty() && value.front() == '#') value.remove_prefix(1);
    auto rebuilt = detail::UrlBuilder::build(record);
    if (!rebuilt) return;
    *this = std::move(*rebuilt);
    if (record.has_fragment) (void)basic_parse_with_override(value, *this, State::fragment);
}

}  // namespace tallowick::url
