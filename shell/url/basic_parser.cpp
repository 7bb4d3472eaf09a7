// The basic URL parser: its loop and the states from scheme to port.
// https://url.spec.whatwg.org/#concept-basic-url-parser

#include "basic_parser.h"

#include "code_points.h"
#include "host.h"
#include "percent_encoding.h"

namespace tallowick::url::detail {

std::expected<void, Failure> BasicParser::run() {
    auto result = run_state_machine();
    // The per-thread buffer keeps its capacity between parses, up to a modest size.
    if (buffer_.capacity() > 64 * 1024) buffer_ = std::string{};
    return result;
}

std::expected<void, Failure> BasicParser::run_state_machine() {
    // Keep running the state machine; after a run that saw EOF, stop.
    for (;; ++pointer_) {
        const int c = pointer_ < size_
                          ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
                          : kEof;
        Step step = Step::next;
        switch (state_) {
            case State::scheme_start:
                step = scheme_start_state(c);
                break;
            case State::scheme:
                step = scheme_state(c);
                break;
            case State::no_scheme:
                step = no_scheme_state(c);
                break;
            case State::special_relative_or_authority:
            case State::special_authority_slashes:
                // special relative or authority state / special authority slashes state:
                // "//" goes on to the authority; anything else is relative or (without
                // a matching base) the authority all the same.
                if (c == '/' && remaining_starts_with('/')) {
                    state_ = State::special_authority_ignore_slashes;
                    ++pointer_;
                } else {
                    state_ = state_ == State::special_relative_or_authority
                                 ? State::relative
                                 : State::special_authority_ignore_slashes;
                    --pointer_;
                }
                break;
            case State::path_or_authority:
                if (c == '/') {
                    state_ = State::authority;
                } else {
                    state_ = State::path;
                    --pointer_;
                }
                break;
            case State::relative:
                step = relative_state(c);
                break;
            case State::relative_slash:
                step = relative_slash_state(c);
                break;
            case State::special_authority_ignore_slashes:
                if (c != '/' && c != '\\') {
                    state_ = State::authority;
                    --pointer_;
                }
                break;
            case State::authority:
                step = authority_state();
                break;
            case State::host:
            case State::hostname:
                step = host_state(c);
                break;
            case State::port:
                step = port_state(c);
                break;
            case State::file:
                step = file_state(c);
                break;
            case State::file_slash:
                step = file_slash_state(c);
                break;
            case State::file_host:
                step = file_host_state(c);
                break;
            case State::path_start:
                step = path_start_state(c);
                break;
            case State::path:
                step = path_state(c);
                break;
            case State::opaque_path:
                step = opaque_path_state(c);
                break;
            case State::query:
                step = query_state(c);
                break;
            case State::fragment:
                step = fragment_state(c);
                break;
        }
        if (step == Step::failed) return std::unexpected(failure_);
        if (step == Step::done || pointer_ >= size_) return {};
    }
}
// https://url.spec.whatwg.org/#scheme-start-state
BasicParser::Step BasicParser::scheme_start_state(int c) {
    // 1. An ASCII alpha starts the scheme.
    if (c != kEof && is_ascii_alpha(static_cast<char>(c))) {
        buffer_.push_back(ascii_lower(static_cast<char>(c)));
        state_ = State::scheme;
        return Step::next;
    }
    // 2. Otherwise, without override, there is no scheme.
    if (!has_override()) {
        state_ = State::no_scheme;
        --pointer_;
        return Step::next;
    }
    // 3.
    return fail("scheme must start with an ASCII letter");
}

// https://url.spec.whatwg.org/#scheme-state
BasicParser::Step BasicParser::scheme_state(int c) {
    // 1. Scheme code points, the whole run at once.
    auto is_scheme_code_point = [](char d) {
        return is_ascii_alphanumeric(d) || d == '+' || d == '-' || d == '.';
    };
    if (c != kEof && is_scheme_code_point(static_cast<char>(c))) {
        const std::string_view rest = from_pointer();
        std::size_t end = 1;
        while (end < rest.size() && is_scheme_code_point(rest[end])) ++end;
        for (char d : rest.substr(0, end)) buffer_.push_back(ascii_lower(d));
        pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
        return Step::next;
    }
    if (c == ':') {
        // 2.1. A setter may not switch between special and non-special schemes, nor
        // to "file" while there are credentials or a port, nor away from "file" with
        // an empty host.
        if (has_override()) {
            if (url_.special != is_special_scheme(buffer_)) return Step::done;
            if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return Step::done;
            if (url_.scheme == "file" && url_.has_empty_host()) return Step::done;
        }
        // 2.2.
        url_.set_scheme(buffer_);
        // 2.3. A port that is now the default port goes.
        if (has_override()) {
            if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
            return Step::done;
        }
        // 2.4-2.9.
        buffer_.clear();
        if (url_.scheme == "file") {
            state_ = State::file;
        } else if (url_.special && base_ != nullptr && base_->scheme() == url_.scheme) {
            state_ = State::special_relative_or_authority;
        } else if (url_.special) {
            state_ = State::special_authority_slashes;
        } else if (remaining_starts_with('/')) {
            state_ = State::path_or_authority;
            ++pointer_;
        } else {
            url_.path.clear();
            url_.opaque_path = true;
            state_ = State::opaque_path;
        }
        return Step::next;
    }
    // 3. Not a scheme after all: start over in the no scheme state.
    if (!has_override()) {
        buffer_.clear();
        state_ = State::no_scheme;
        pointer_ = -1;
        return Step::next;
    }
    // 4.
    return fail("scheme contains a code point that is not allowed");
}

// https://url.spec.whatwg.org/#no-scheme-state
BasicParser::Step BasicParser::no_scheme_state(int c) {
    // 1. A relative URL needs a base that can take it.
    if (base_ == nullptr) return fail("relative URL without a base URL");
    if (base_->has_opaque_path() && c != '#')
        return fail("relative URL with a base URL that has an opaque path");
    // 2. Only a fragment can be added to a URL with an opaque path.
    if (base_->has_opaque_path()) {
        url_.set_scheme(base_->scheme());
        copy_base_path_and_query();
        start_fragment();
        return Step::next;
    }
    // 3-4.
    state_ = base_->scheme() != "file" ? State::relative : State::file;
    --pointer_;
    return Step::next;
}

// https://url.spec.whatwg.org/#relative-state
BasicParser::Step BasicParser::relative_state(int c) {
    // Only reachable without a base through a state override no setter uses.
    if (base_ == nullptr) return fail("relative URL without a base URL");
    // 1-2.
    url_.set_scheme(base_->scheme());
    // 3-4.
    if (is_path_slash(c)) {
        state_ = State::relative_slash;
        return Step::next;
    }
    // 5. Everything up to the path comes from the base.
    copy_base_authority();
    copy_base_path_and_query();
    if (c == '?') {
        start_query();
    } else if (c == '#') {
        start_fragment();
    } else if (c != kEof) {
        url_.has_query = false;
        url_.query.clear();
        url_.shorten_path();
        state_ = State::path;
        --pointer_;
    }
    return Step::next;
}

// https://url.spec.whatwg.org/#relative-slash-state
BasicParser::Step BasicParser::relative_slash_state(int c) {
    if (base_ == nullptr) return fail("relative URL without a base URL");
    if (url_.special && (c == '/' || c == '\\')) {
        // 1.
        state_ = State::special_authority_ignore_slashes;
    } else if (c == '/') {
        // 2.
        state_ = State::authority;
    } else {
        // 3.
        copy_base_authority();
        state_ = State::path;
        --pointer_;
    }
    return Step::next;
}

// https://url.spec.whatwg.org/#authority-state
//
// The standard collects code points into buffer, turning what precedes each "@" into
// credentials and handing what follows the last one to the host state. Taking the
// whole authority at once gives the same result: the text before the last "@" splits
// at its first ":" into username and password, each "@" in it becoming "%40" (which
// the userinfo percent-encode set does anyway).
BasicParser::Step BasicParser::authority_state() {
    const std::string_view rest = from_pointer();
    std::size_t end = 0;
    while (end < rest.size() && !ends_authority(static_cast<unsigned char>(rest[end]))) ++end;
    const std::string_view authority = rest.substr(0, end);
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        // 2.1. A "@" needs a host after it.
        if (at + 1 == authority.size()) return fail("credentials are not followed by a host");
        // 1.3. Credentials.
        const std::string_view userinfo = authority.substr(0, at);
        const std::size_t colon = userinfo.find(':');
        append_percent_encoded(url_.username, userinfo.substr(0, colon), userinfo_set);
        if (colon != std::string_view::npos)
            append_percent_encoded(url_.password, userinfo.substr(colon + 1), userinfo_set);
        pointer_ += static_cast<std::ptrdiff_t>(at);  // the loop steps past the "@"
    } else {
        --pointer_;
    }
    // 2.2. The host state takes it from here.
    state_ = State::host;
    return Step::next;
}

BasicParser::Step BasicParser::set_host_from_buffer(bool localhost_is_empty) {
    thread_local std::string host;
    host.clear();
    const auto kind = parse_host_into(buffer_, !url_.special, host);
    if (!kind) return fail(kind.error());
    if (localhost_is_empty && host == "localhost") host.clear();
    url_.set_host(host, host.empty() ? HostKind::empty : *kind);
    buffer_.clear();
    return Step::next;
}

// https://url.spec.whatwg.org/#host-state (and the hostname state, which is the same)
BasicParser::Step BasicParser::host_state(int c) {
    // 1. "file" URLs have their own host state.
    if (has_override() && url_.scheme == "file") {
        --pointer_;
        state_ = State::file_host;
        return Step::next;
    }
    // 2. A ":" outside brackets ends the host and starts the port.
    if (c == ':' && !inside_brackets_) {
        if (buffer_.empty()) return fail("missing host before the port");
        if (override_ == State::hostname) return fail("hostname contains \":\"");
        if (set_host_from_buffer(false) == Step::failed) return Step::failed;
        state_ = State::port;
        return Step::next;
    }
    // 3. The end of the authority ends the host.
    if (ends_authority(c)) {
        --pointer_;
        if (url_.special && buffer_.empty()) return fail("missing host");
        if (has_override() && buffer_.empty() && (url_.includes_credentials() || url_.port))
            return Step::done;
        if (set_host_from_buffer(false) == Step::failed) return Step::failed;
        state_ = State::path_start;
        return has_override() ? Step::done : Step::next;
    }
    // 4. Collect the host, the whole run up to a delimiter at once. Brackets enclose an
    // IPv6 address, whose ":"s do not start a port.
    const std::string_view rest = from_pointer();
    std::size_t end = 0;
    for (; end < rest.size(); ++end) {
        const char d = rest[end];
        if ((d == ':' && !inside_brackets_) || ends_authority(static_cast<unsigned char>(d))) break;
        if (d == '[') inside_brackets_ = true;
        if (d == ']') inside_brackets_ = false;
    }
    buffer_.append(rest.substr(0, end));
    pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
    return Step::next;
}

// https://url.spec.whatwg.org/#port-state
BasicParser::Step BasicParser::port_state(int c) {
    // 1. Digits.
    if (c != kEof && is_ascii_digit(static_cast<char>(c))) {
        buffer_.push_back(static_cast<char>(c));
        return Step::next;
    }
    // 2. The end of the port.
    if (ends_authority(c) || has_override()) {
        if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char digit : buffer_) {
                port = port * 10 + static_cast<std::uint32_t>(digit - '0');
                if (port > 65535) return fail("port is out of range");
            }
            const auto value = static_cast<std::uint16_t>(port);
            if (default_port(url_.scheme) == value)
                url_.port.reset();
            else
                url_.port = value;
            buffer_.clear();
            if (has_override()) return Step::done;
        }
        if (has_override()) return fail("port is not a number");
        state_ = State::path_start;
        --pointer_;
        return Step::next;
    }
    // 3.
    return fail("port contains a code point that is not a digit");
}
std::expected<void, Failure> basic_parse(std::string_view input, const Url* base, UrlRecord& url,
                                         std::optional<State> state_override) {
    return BasicParser(input, base, url, state_override).run();
}

}  // namespace tallowick::url::detail
