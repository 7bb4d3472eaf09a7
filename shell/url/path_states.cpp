// The basic URL parser's states for "file" URLs, the path, the query and the fragment.
// https://url.spec.whatwg.org/#file-state and the states after it.

#include "basic_parser.h"
#include "code_points.h"
#include "percent_encoding.h"

namespace tallowick::url::detail {

// https://url.spec.whatwg.org/#file-state
BasicParser::Step BasicParser::file_state(int c) {
    // 1-2.
    url_.set_scheme("file");
    url_.set_host("", HostKind::empty);
    // 3.
    if (c == '/' || c == '\\') {
        state_ = State::file_slash;
        return Step::next;
    }
    // 4. Relative to a "file" base.
    if (base_ != nullptr && base_->scheme() == "file") {
        url_.set_host(base_->hostname(), base_->host_kind());
        copy_base_path_and_query();
        if (c == '?') {
            start_query();
        } else if (c == '#') {
            start_fragment();
        } else if (c != kEof) {
            url_.has_query = false;
            url_.query.clear();
            if (!starts_with_windows_drive_letter(from_pointer()))
                url_.shorten_path();
            else
                url_.path.clear();
            state_ = State::path;
            --pointer_;
        }
        return Step::next;
    }
    // 5.
    state_ = State::path;
    --pointer_;
    return Step::next;
}

// https://url.spec.whatwg.org/#file-slash-state
BasicParser::Step BasicParser::file_slash_state(int c) {
    // 1.
    if (c == '/' || c == '\\') {
        state_ = State::file_host;
        return Step::next;
    }
    // 2.1. Take the base's host, and its drive letter unless the input has its own.
    if (base_ != nullptr && base_->scheme() == "file") {
        url_.set_host(base_->hostname(), base_->host_kind());
        const std::string_view base_first = first_path_segment(base_->pathname());
        if (!starts_with_windows_drive_letter(from_pointer()) &&
            is_normalized_windows_drive_letter(base_first))
            url_.append_path_segment(base_first);
    }
    // 2.2.
    state_ = State::path;
    --pointer_;
    return Step::next;
}

// https://url.spec.whatwg.org/#file-host-state
BasicParser::Step BasicParser::file_host_state(int c) {
    // 2. Collect the host.
    if (!(c == kEof || c == '/' || c == '\\' || c == '?' || c == '#')) {
        buffer_.push_back(static_cast<char>(c));
        return Step::next;
    }
    // 1.
    --pointer_;
    // 1.1. "file://C:/" is a drive letter, not a host; buffer becomes the first segment.
    if (!has_override() && is_windows_drive_letter(buffer_)) {
        state_ = State::path;
        return Step::next;
    }
    // 1.2. The empty host.
    if (buffer_.empty()) {
        url_.set_host("", HostKind::empty);
        if (has_override()) return Step::done;
        state_ = State::path_start;
        return Step::next;
    }
    // 1.3. A host, with "localhost" standing for the empty host.
    if (set_host_from_buffer(true) == Step::failed) return Step::failed;
    if (has_override()) return Step::done;
    state_ = State::path_start;
    return Step::next;
}

// https://url.spec.whatwg.org/#path-start-state
BasicParser::Step BasicParser::path_start_state(int c) {
    if (url_.special) {
        // 1.
        state_ = State::path;
        if (c != '/' && c != '\\') --pointer_;
    } else if (!has_override() && c == '?') {
        // 2.
        start_query();
    } else if (!has_override() && c == '#') {
        // 3.
        start_fragment();
    } else if (c != kEof) {
        // 4.
        state_ = State::path;
        if (c != '/') --pointer_;
    } else if (has_override() && !url_.has_host()) {
        // 5.
        url_.append_path_segment("");
    }
    return Step::next;
}

// https://url.spec.whatwg.org/#path-state
BasicParser::Step BasicParser::path_state(int c) {
    const bool slash = is_path_slash(c);
    // 1. The end of a segment.
    if (c == kEof || slash || (!has_override() && (c == '?' || c == '#'))) {
        if (is_double_dot_segment(buffer_)) {
            // 1.2. ".." removes the last segment; at the end it leaves an empty one.
            url_.shorten_path();
            if (!slash) url_.append_path_segment("");
        } else if (is_single_dot_segment(buffer_)) {
            // 1.3. "." adds nothing, except an empty segment at the end.
            if (!slash) url_.append_path_segment("");
        } else {
            // 1.4. A drive letter at the start of a "file" path is written with ":".
            if (url_.scheme == "file" && url_.path_is_empty() && is_windows_drive_letter(buffer_))
                buffer_[1] = ':';
            url_.append_path_segment(buffer_);
        }
        buffer_.clear();
        if (c == '?') start_query();
        if (c == '#') start_fragment();
        return Step::next;
    }
    // 2. The rest of the segment, percent-encoded.
    const std::string_view rest = from_pointer();
    std::size_t end = 1;
    while (end < rest.size()) {
        const char d = rest[end];
        if (d == '/' || (url_.special && d == '\\') || (!has_override() && (d == '?' || d == '#')))
            break;
        ++end;
    }
    append_percent_encoded(buffer_, rest.substr(0, end), path_set);
    pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
    return Step::next;
}

// https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
BasicParser::Step BasicParser::opaque_path_state(int c) {
    if (c == '?') {
        // 1.
        start_query();
    } else if (c == '#') {
        // 2.
        start_fragment();
    } else if (c == ' ') {
        // 3. A space right before the query or fragment is encoded, so that it cannot
        // end the path when those are removed.
        const std::string_view rest = remaining();
        if (!rest.empty() && (rest[0] == '?' || rest[0] == '#'))
            url_.path.append("%20");
        else
            url_.path.push_back(' ');
    } else if (c != kEof) {
        // 4. The run up to the next "?", "#" or space.
        const std::string_view rest = from_pointer();
        std::size_t end = 1;
        while (end < rest.size() && rest[end] != '?' && rest[end] != '#' && rest[end] != ' ') ++end;
        append_percent_encoded(url_.path, rest.substr(0, end), c0_control_set);
        pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
    }
    return Step::next;
}

// https://url.spec.whatwg.org/#query-state
BasicParser::Step BasicParser::query_state(int c) {
    // 2. "#" (unless overridden) starts the fragment.
    if (c == kEof) return Step::next;
    if (!has_override() && c == '#') {
        start_fragment();
        return Step::next;
    }
    // 3. The query runs to the next "#" or to the end; percent-encode it in one piece.
    const std::string_view rest = from_pointer();
    const std::size_t end = has_override() ? rest.size() : std::min(rest.find('#'), rest.size());
    append_percent_encoded(url_.query, rest.substr(0, end),
                           url_.special ? special_query_set : query_set);
    pointer_ += static_cast<std::ptrdiff_t>(end) - 1;
    return Step::next;
}

// https://url.spec.whatwg.org/#fragment-state
BasicParser::Step BasicParser::fragment_state(int c) {
    if (c == kEof) return Step::next;
    const std::string_view rest = from_pointer();
    append_percent_encoded(url_.fragment, rest, fragment_set);
    pointer_ += static_cast<std::ptrdiff_t>(rest.size()) - 1;
    return Step::next;
}

}  // namespace tallowick::url::detail
