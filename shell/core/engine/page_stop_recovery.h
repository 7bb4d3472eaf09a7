#pragma once
// What the window does when the web content process of its page ends (a crash, the memory
// limit, or a call that ended it). The picture left behind is the dead page's, which would
// show stale prices as if they were live: the window replaces it at once with a local
// notice ("The trading page stopped", a Reload button) and loads the trading site again by
// itself, but only when the page had not stopped already within the last 60 seconds; after
// such a repeated end the notice waits for the user (its button, Ctrl+R or F5), so that a
// page that keeps ending never starts a loop. Ends while the window closes are its own.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallowick::shell::engine {

// Why the engine says the content process ended.
enum class ProcessEnd : std::uint8_t {
    crashed,
    memory_limit,   // the engine ended it for using too much memory
    ended_by_call,  // ended through the engine's API
};

enum class PageStopResponse : std::uint8_t {
    nothing,            // the window is closing: nothing is shown or loaded
    notice_and_reload,  // show the notice, then load the trading site once by itself
    notice_and_wait,    // show the notice; the site is loaded when the user asks
};

// One per web view, fed by the port with what the engine reports.
class PageStopRecovery {
public:
    using Clock = std::chrono::steady_clock;
    // An end this soon after the previous one is not followed by an automatic load.
    static constexpr Clock::duration kRepeatWindow = std::chrono::seconds(60);

    // The window is closing: content process ends from now on are the shell's own doing.
    void closing() { closing_ = true; }

    // The content process ended at `now`. Unless the answer is `nothing`, the port loads
    // the notice (`page_stopped_html`) next.
    [[nodiscard]] PageStopResponse process_ended(ProcessEnd end, Clock::time_point now);

    // A main-frame document was committed: the notice, when one was asked for, or another.
    void document_committed();

    // A main-frame load finished. True once, when the notice that `notice_and_reload` asked
    // for is shown: the port loads the trading site now. The notice is shown first, so the
    // dead picture is gone even while the site takes its time.
    [[nodiscard]] bool load_finished();

    // While the notice is shown, Ctrl+R and F5 load the trading site.
    [[nodiscard]] bool showing_notice() const { return showing_notice_; }

private:
    bool closing_ = false;
    std::optional<Clock::time_point> last_end_;
    bool notice_pending_ = false;  // the next commit is the notice's
    bool showing_notice_ = false;
    bool reload_pending_ = false;  // load the site once the notice is shown
};

// The notice for a content process that ended for `end`: says that the page stopped and
// what was shown may be out of date, whether the page is loading again by itself
// (`response`), and a "Reload" link loads `address` (a plain link: the page runs no script
// and the bridge answers nothing there). The address is escaped for HTML.
[[nodiscard]] std::string page_stopped_html(std::string_view address, ProcessEnd end,
                                            PageStopResponse response);

}  // namespace tallowick::shell::engine
