#include "load_recovery.h"

#include "LoadErrorPageHtml.h"

namespace tallowick::shell::engine {

void LoadRecovery::document_committed() {
    if (error_page_pending_) {
        error_page_pending_ = false;
        showing_error_page_ = true;
        return;
    }
    showing_error_page_ = false;
    has_document_ = true;
    automatic_load_armed_ = false;
}

LoadFailureResponse LoadRecovery::main_frame_load_failed(LoadFailure failure) {
    const bool automatic = automatic_load_in_flight_;
    automatic_load_in_flight_ = false;
    if (has_document_ || failure != LoadFailure::network) return LoadFailureResponse::keep_document;
    // The first load (or the user's "Try again") arms one automatic load; the automatic
    // load's own failure does not.
    automatic_load_armed_ = !automatic;
    return LoadFailureResponse::show_error_page;
}

bool LoadRecovery::network_changed(bool available) {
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

std::string load_error_page_html(std::string_view address, std::string_view reason) {
    // One pass over the template, so that a value never brings in a placeholder of its own.
    const std::string_view page = LoadErrorPageHtml;
    std::string out;
    out.reserve(page.size() + address.size() + reason.size());
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = page.find("{{", at);
        const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open);
        if (close == std::string_view::npos) {
            out += page.substr(at);
            break;
        }
        out += page.substr(at, open - at);
        const std::string_view name = page.substr(open + 2, close - open - 2);
        if (name == "address") {
            out += escape_html(address);
        } else if (name == "reason") {
            out += escape_html(reason);
        } else {
            out += page.substr(open, close + 2 - open);  // not a placeholder: kept
        }
        at = close + 2;
    }
    return out;
}

}  // namespace tallowick::shell::engine
