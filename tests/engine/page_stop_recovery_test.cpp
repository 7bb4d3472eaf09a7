#include "page_stop_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tallowick::shell::engine {
namespace {

using namespace std::chrono_literals;
using Clock = PageStopRecovery::Clock;

// One thing the engine or the user reports, as the port passes it on. `at` is the time of
// an end, counted from an arbitrary start.
struct Step {
    enum Kind : std::uint8_t {
        end,     // the content process ended (for `reason`, at `at`)
        close,   // the window begins to close
        commit,  // a main-frame commit: the notice when one was asked for, else the site
        finish,  // a main-frame load finished
    } kind;
    Clock::duration at{};
    ProcessEnd reason = ProcessEnd::crashed;
};

Step ended(Clock::duration at, ProcessEnd reason = ProcessEnd::crashed) {
    return {Step::end, at, reason};
}
constexpr Step close{Step::close};
constexpr Step commit{Step::commit};
constexpr Step finish{Step::finish};

// What came out: the response to each end, whether each finished load starts the
// automatic load, and whether the notice is shown (the reload keys apply) after each step.
struct Outcome {
    std::vector<PageStopResponse> responses;
    std::vector<bool> automatic_loads;
    std::vector<bool> notice_shown;
};

Outcome run(const std::vector<Step>& steps) {
    PageStopRecovery recovery;
    const Clock::time_point start = Clock::now();
    Outcome outcome;
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::end:
                outcome.responses.push_back(recovery.process_ended(step.reason, start + step.at));
                break;
            case Step::close:
                recovery.closing();
                break;
            case Step::commit:
                recovery.document_committed();
                break;
            case Step::finish:
                outcome.automatic_loads.push_back(recovery.load_finished());
                break;
        }
        outcome.notice_shown.push_back(recovery.showing_notice());
    }
    return outcome;
}

constexpr auto nothing = PageStopResponse::nothing;
constexpr auto reload = PageStopResponse::notice_and_reload;
constexpr auto wait = PageStopResponse::notice_and_wait;

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<PageStopResponse> responses;
    std::vector<bool> automatic_loads;
    std::vector<bool> notice_shown;
};

class PageStopRecoveryTest : public testing::TestWithParam<Case> {};

TEST_P(PageStopRecoveryTest, Responds) {
    const Case& c = GetParam();
    const Outcome outcome = run(c.steps);
    EXPECT_EQ(outcome.responses, c.responses);
    EXPECT_EQ(outcome.automatic_loads, c.automatic_loads);
    EXPECT_EQ(outcome.notice_shown, c.notice_shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageStopRecoveryTest,
    testing::Values(
        // The notice replaces the picture; once it is shown the site loads, once; the
        // site's own commit ends the notice (and its reload keys).
        Case{"first_end_shows_notice_then_loads_the_site_once",
             {ended(0s), commit, finish, finish, commit, finish},
             {reload},
             {true, false, false},
             {false, true, true, true, false, false}},
        Case{"every_reason_counts_as_an_end",
             {ended(0s, ProcessEnd::memory_limit), commit, finish, commit,
              ended(1s, ProcessEnd::ended_by_call), ended(70s, ProcessEnd::crashed)},
             {reload, wait, reload},
             {true},
             {false, true, true, false, false, false}},
        Case{"second_end_within_60_s_shows_notice_and_waits",
             {ended(0s), commit, finish, commit, ended(59s), commit, finish, finish},
             {reload, wait},
             {true, false, false},
             {false, true, true, false, false, true, true, true}},
        Case{"second_end_after_60_s_loads_by_itself_again",
             {ended(0s), commit, finish, commit, ended(60s), commit, finish},
             {reload, reload},
             {true, true},
             {false, true, true, false, false, true, true}},
        // Measured from the previous end, whatever it was answered with.
        Case{"third_end_counts_from_the_second",
             {ended(0s), ended(50s), ended(100s), ended(170s)},
             {reload, wait, wait, reload},
             {},
             {false, false, false, false}},
        // The notice's own process ending soon after: still the notice, still waiting.
        Case{"end_while_the_notice_is_shown_waits",
             {ended(0s), commit, ended(5s), commit, finish},
             {reload, wait},
             {false},
             {false, true, false, true, true}},
        // A second end before the first notice showed cancels its automatic load.
        Case{"second_end_before_the_notice_showed_cancels_the_automatic_load",
             {ended(0s), ended(1s), commit, finish},
             {reload, wait},
             {false},
             {false, false, true, true}},
        Case{"another_commit_before_the_notice_takes_no_automatic_load",
             {ended(0s), commit, commit, finish},
             {reload},
             {false},
             {false, true, false, false}},
        Case{"ends_while_closing_do_nothing",
             {close, ended(0s, ProcessEnd::ended_by_call), ended(100s), commit, finish},
             {nothing, nothing},
             {false},
             {false, false, false, false, false}},
        // Closing after an end: the closing window's own end shows nothing more.
        Case{"end_by_the_shell_at_exit_after_a_crash_does_nothing",
             {ended(0s), commit, close, ended(1s, ProcessEnd::ended_by_call)},
             {reload, nothing},
             {},
             {false, true, true, true}},
        Case{"no_end_no_notice_no_load",
             {commit, finish, commit, finish},
             {},
             {false, false},
             {false, false, false, false}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct NoticeCase {
    const char* name;
    ProcessEnd end;
    PageStopResponse response;
    const char* reason;
    const char* next;
};

class PageStoppedHtmlTest : public testing::TestWithParam<NoticeCase> {};

TEST_P(PageStoppedHtmlTest, SaysWhatHappenedAndOffersReload) {
    const NoticeCase& c = GetParam();
    const std::string page =
        page_stopped_html("https://trade.example/?a=1&b=\"2\"", c.end, c.response);
    EXPECT_NE(page.find("The trading page stopped"), std::string::npos);
    EXPECT_NE(page.find("href=\"https://trade.example/?a=1&amp;b=&quot;2&quot;\""),
              std::string::npos);
    EXPECT_NE(page.find(">Reload</a>"), std::string::npos);
    EXPECT_NE(page.find(c.reason), std::string::npos);
    EXPECT_NE(page.find(c.next), std::string::npos);
    EXPECT_EQ(page.find("{{"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);  // nothing runs on the local page
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageStoppedHtmlTest,
    testing::Values(NoticeCase{"crash_reloading", ProcessEnd::crashed, reload, "crashed",
                               "The page is loading again."},
                    NoticeCase{"memory_waiting", ProcessEnd::memory_limit, wait,
                               "more memory than allowed", "not loaded again by itself"},
                    NoticeCase{"ended_waiting", ProcessEnd::ended_by_call, wait, "was ended",
                               "Ctrl+R or F5"}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowick::shell::engine
