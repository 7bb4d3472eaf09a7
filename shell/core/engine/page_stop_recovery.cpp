/*
 * Follows a page from the end of its process to its reload, and writes the notice shown in
 * between. `process_ended` marks the next commit as the notice's, `document_committed` turns that
 * mark into the shown state, and `load_finished` then gives the signal to reload once.
 */
#include "page_stop_recovery.h"

#include "embedded/page_stopped_content_html.h"
#include "load_recovery.h"

namespace tallowick::shell::engine {

PageStopResponse PageStopRecovery::process_ended(ProcessEnd, Clock::time_point now) {
    if (closing_) return PageStopResponse::nothing;
    const bool repeated = last_end_.has_value() && now - *last_end_ < kRepeatWindow;
    // Repeated ends move the window too: with ends at 0, 50 and 100 seconds, the third is also a
    // repeat. A gap of exactly 60 seconds is not.
    last_end_ = now;
    notice_pending_ = true;
    showing_notice_ = false;
    reload_pending_ = !repeated;
    return repeated ? PageStopResponse::notice_and_wait : PageStopResponse::notice_and_reload;
}

void PageStopRecovery::document_committed() {
    showing_notice_ = notice_pending_;
    notice_pending_ = false;
    // Another document has taken the notice's place, so the automatic load is dropped.
    if (!showing_notice_) reload_pending_ = false;
}

bool PageStopRecovery::load_finished() {
    // A finish reported before the notice commits leaves the reload pending.
    if (!showing_notice_ || !reload_pending_) return false;
    reload_pending_ = false;
    return true;
}

namespace {

std::string_view end_text(ProcessEnd end) {
    switch (end) {
        case ProcessEnd::crashed:
            return "The page's content process crashed.";
        case ProcessEnd::memory_limit:
            return "The page's content process used more memory than allowed.";
        case ProcessEnd::ended_by_call:
            break;
    }
    return "The page's content process was ended.";
}

}  // namespace

std::string page_stopped_html(std::string_view address, ProcessEnd end, PageStopResponse response) {
    const std::string_view next =
        response == PageStopResponse::notice_and_wait
            ? "It stopped again less than a minute after the last time, so it is not loaded "
              "again by itself. Reload it when you are ready (Ctrl+R or F5 also reload)."
            : "The page is loading again.";
    return notice_page_html(PageStoppedContentHtml, {{"address", escape_html(address)},
                                                     {"reason", escape_html(end_text(end))},
                                                     {"next", escape_html(next)}});
}

}  // namespace tallowick::shell::engine
