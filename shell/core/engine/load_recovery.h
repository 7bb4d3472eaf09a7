#pragma once
// What a failed main-frame load does to the window. A page that is shown stays as it was:
// the engine's own error page never replaces it. Only when the trading site has not
// shown a document yet does the window show a local page that says what failed; that
// page loads the site again when the user asks, and once by itself when the system
// reports that the network is back.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tallowick::shell::engine {

// Why the engine did not perform a main-frame load.
enum class LoadFailure : std::uint8_t {
    cancelled,    // a newer load or a navigation decision stopped it
    cannot_show,  // an address or a response the engine cannot show (unknown scheme...)
    network,      // the site could not be reached, or its certificate was refused
};

enum class LoadFailureResponse : std::uint8_t {
    keep_document,    // leave what the window shows as it is (no engine error page)
    show_error_page,  // load the local error page (`load_error_page_html`)
};

// One per web view, fed by the port with what the engine reports.
class LoadRecovery {
public:
    // The local error page is about to be loaded: its commit is not the site's.
    void error_page_requested() { error_page_pending_ = true; }

    // A main-frame document was committed (the error page or anything else).
    void document_committed();

    // A main-frame load failed; says what the window does.
    [[nodiscard]] LoadFailureResponse main_frame_load_failed(LoadFailure failure);

    // The system reports the network available (true) or gone (false). True when the
    // trading site is to be loaded again now: the error page is shown and no automatic
    // load has been made for it yet. A failed automatic load shows the error page
    // without arming another one, so that a flapping network never starts a loop.
    [[nodiscard]] bool network_changed(bool available);

    // A load of the trading site started by `network_changed`.
    void automatic_load_started() { automatic_load_in_flight_ = true; }

    [[nodiscard]] bool has_document() const { return has_document_; }
    [[nodiscard]] bool showing_error_page() const { return showing_error_page_; }

private:
    bool has_document_ = false;  // a document other than the error page was shown
    bool showing_error_page_ = false;
    bool error_page_pending_ = false;
    bool automatic_load_armed_ = false;
    bool automatic_load_in_flight_ = false;
};

// The local error page for a first load of `address` that failed with `reason`: says
// what failed, and a "Try again" link loads `address` again (a plain link: the page runs
// no script and the bridge answers nothing there). Both texts are escaped for HTML.
[[nodiscard]] std::string load_error_page_html(std::string_view address, std::string_view reason);

// `page` with each "{{name}}" of `values` replaced by its value, as given (escape it
// first); other "{{...}}" stay as they are, and no value is read for placeholders.
[[nodiscard]] std::string fill_html_template(
    std::string_view page, std::initializer_list<std::pair<std::string_view, std::string>> values);

// A local notice page: the one frame of the shell's notices (head, style, layout) around
// `content`, an HTML fragment whose placeholders take `values` (as `fill_html_template`).
[[nodiscard]] std::string notice_page_html(
    std::string_view content,
    std::initializer_list<std::pair<std::string_view, std::string>> values);

// Escapes `text` for HTML text and quoted attribute values.
[[nodiscard]] std::string escape_html(std::string_view text);

}  // namespace tallowick::shell::engine
