#pragma once
// The basic URL parser's state machine (https://url.spec.whatwg.org/#concept-basic-url-parser),
// shared by the two files that hold its states: basic_parser.cpp (scheme to port) and
// path_states.cpp ("file" URLs, path, query and fragment).
//
// The state machine runs over the bytes of UTF-8 text. Every code point it tests for
// is ASCII, and percent-encoding a code point is percent-encoding its UTF-8 bytes, so
// working on bytes gives the same result as working on code points. Where a state only
// collects code points up to a delimiter, it takes the whole run at once.

#include <algorithm>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url_record.h"

namespace tallowick::url::detail {

inline constexpr int kEof = -1;

class BasicParser {
public:
    BasicParser(std::string_view input, const Url* base, UrlRecord& url,
                std::optional<State> state_override)
        : input_(input),
          size_(static_cast<std::ptrdiff_t>(input.size())),
          base_(base),
          url_(url),
          override_(state_override),
          state_(state_override.value_or(State::scheme_start)) {}

    std::expected<void, Failure> run();

private:
    std::expected<void, Failure> run_state_machine();

    // What a state tells the loop: go on, stop with success, or stop with failure.
    enum class Step : std::uint8_t { next, done, failed };

    Step scheme_start_state(int c);
    Step scheme_state(int c);
    Step no_scheme_state(int c);
    Step relative_state(int c);
    Step relative_slash_state(int c);
    Step authority_state();
    Step host_state(int c);
    Step port_state(int c);
    Step file_state(int c);
    Step file_slash_state(int c);
    Step file_host_state(int c);
    Step path_start_state(int c);
    Step path_state(int c);
    Step opaque_path_state(int c);
    Step query_state(int c);
    Step fragment_state(int c);

    Step fail(Failure why) {
        failure_ = why;
        return Step::failed;
    }
    bool has_override() const { return override_.has_value(); }
    // https://url.spec.whatwg.org/#remaining
    std::string_view remaining() const {
        return pointer_ + 1 < size_ ? input_.substr(static_cast<std::size_t>(pointer_ + 1))
                                    : std::string_view{};
    }
    bool remaining_starts_with(char c) const {
        return pointer_ + 1 < size_ && input_[static_cast<std::size_t>(pointer_ + 1)] == c;
    }
    std::string_view from_pointer() const {
        return input_.substr(static_cast<std::size_t>(std::min(pointer_, size_)));
    }
    // Whether c ends an authority, host or port: EOF, "/", "?", "#", or "\" when special.
    bool ends_authority(int c) const {
        return c == kEof || c == '/' || c == '?' || c == '#' || (url_.special && c == '\\');
    }
    bool is_path_slash(int c) const { return c == '/' || (url_.special && c == '\\'); }
    void start_query() {
        url_.query.clear();
        url_.has_query = true;
        state_ = State::query;
    }
    void start_fragment() {
        url_.fragment.clear();
        url_.has_fragment = true;
        state_ = State::fragment;
    }
    void copy_base_authority() {
        url_.username.assign(base_->username());
        url_.password.assign(base_->password());
        url_.set_host(base_->hostname(), base_->host_kind());
        url_.port = base_->port_number();
    }
    void copy_base_path_and_query() {
        url_.path.assign(base_->pathname());
        url_.opaque_path = base_->has_opaque_path();
        url_.has_query = base_->has_query();
        url_.query.assign(base_->query());
    }
    // Runs the host parser on buffer_ and sets url's host only when it succeeds.
    Step set_host_from_buffer(bool localhost_is_empty);

    std::string_view input_;
    std::ptrdiff_t size_;
    const Url* base_;
    UrlRecord& url_;
    std::optional<State> override_;
    State state_;
    std::ptrdiff_t pointer_ = 0;
    std::string& buffer_ = scratch_buffer();
    bool inside_brackets_ = false;
    Failure failure_;

    static std::string& scratch_buffer() {
        thread_local std::string buffer;
        buffer.clear();
        return buffer;
    }
};

}  // namespace tallowick::url::detail
