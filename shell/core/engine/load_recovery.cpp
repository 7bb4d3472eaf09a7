/*
 * Decides whether a failed load leaves the window alone or brings up a local page, and builds that
 * page's HTML. Reported commits, failures and network changes move the flags of LoadRecovery. The
 * error page has to be announced before it commits; otherwise its commit counts as the site's
 * document, and later failures no longer bring the page up.
 */
#include "load_recovery.h"

#include <algorithm>

#include "embedded/load_error_content_html.h"
#include "embedded/notice_page_html.h"

namespace tallowick::shell::engine {

void LoadRecovery::document_committed() {
    // One commit uses up the mark. `has_document_` stays false, so a later network failure still
    // leads to the error page.
    if (error_page_pending_) {
        error_page_pending_ = false;
        showing_error_page_ = true;
        return;
    }
    showing_error_page_ = false;
    // Nothing resets this, so from here on every failed load keeps the document.
    has_document_ = true;
    automatic_load_armed_ = false;
}

LoadFailureResponse LoadRecovery::main_frame_load_failed(LoadFailure failure) {
    const bool automatic = automatic_load_in_flight_;
    // Cleared before the early return, so that a cancelled automatic load does not make the next
    // failure count as automatic.
    automatic_load_in_flight_ = false;
    if (has_document_ || failure != LoadFailure::network) return LoadFailureResponse::keep_document;
    // The first load (or the user's "Try again") arms one automatic load; the automatic
    // load's own failure does not.
    automatic_load_armed_ = !automatic;
    return LoadFailureResponse::show_error_page;
}

bool LoadRecovery::network_changed(bool available) {
    // A report that comes before the error page has committed leaves the load armed for a later
    // one.
    if (!available || !showing_error_page_ || !automatic_load_armed_) return false;
    automatic_load_armed_ = false;
    return true;
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string fill_html_template(
    std::string_view page, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    // One pass over the template, so that a value never brings in a placeholder of its own.
    std::string out;
    out.reserve(page.size());
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = page.find("{{", at);
        // Without an opening "{{", `close` becomes npos too, so the one test below covers both a
        // missing and an unclosed placeholder.
        const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open);
        if (close == std::string_view::npos) {
            out += page.substr(at);
            break;
        }
        out += page.substr(at, open - at);
        const std::string_view name = page.substr(open + 2, close - open - 2);
        // Names match exactly, spaces included: "{{ address }}" does not find "address".
        const auto* value =
            std::ranges::find(values, name, &std::pair<std::string_view, std::string>::first);
        if (value != values.end()) {
            out += value->second;
        } else {
            out += page.substr(open, close + 2 - open);  // not a placeholder: kept
        }
        at = close + 2;
    }
    return out;
}

std::string notice_page_html(
    std::string_view content,
    std::initializer_list<std::pair<std::string_view, std::string>> values) {
    // The frame takes the content first, so that the second pass also sees the placeholders inside
    // the content.
    return fill_html_template(
        fill_html_template(NoticePageHtml, {{"content", std::string(content)}}), values);
}

std::string load_error_page_html(std::string_view address, std::string_view reason) {
    return notice_page_html(LoadErrorContentHtml,
                            {{"address", escape_html(address)}, {"reason", escape_html(reason)}});
}

}  // namespace tallowick::shell::engine
