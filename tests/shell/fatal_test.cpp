/*
 * Checks what a fatal error writes and how far it travels. The report's layout is tested on the
 * string from format_fatal_report, then again on what fatal() puts on standard error. fatal()
 * leaves by throwing FatalUnwind, which passes handlers for std::exception and is caught by the
 * tests themselves. Within guard_system_callback nothing may escape, so the cases that fail there
 * run as death tests in a child process.
 */
#include "fatal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tallowick::shell {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(FatalReport, NamesThreadPositionMessageAndBacktraceHint) {
    struct Case {
        const char* name;
        std::string thread;
        std::string message;
    };
    const Case cases[] = {
        {"main thread", "main", "running the application failed: no display"},
        {"configuration thread", "create-context", "cannot parse the version \"1.0\""},
        {"message of several lines", "main", "first line\nsecond line"},
    };
    // Taken once outside the loop, so the rows differ only in thread and message.
    const auto where = std::source_location::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string report = format_fatal_report(c.thread, where, c.message);
        const std::string first_line = "thread '" + c.thread + "' failed at ";
        ASSERT_TRUE(report.starts_with(first_line)) << report;
        // The message starts on the line after the position, and a hint ends the report.
        const std::size_t message_at = report.find(":\n" + c.message + "\n");
        ASSERT_NE(message_at, std::string::npos) << report;
        // message_at is the index of the colon that ends the position line. Adding 2 skips the
        // colon and its newline, then come the message and its own newline. For the 22 characters
        // of "first line\nsecond line" the tail starts 25 after the colon.
        const std::string tail = report.substr(message_at + 2 + c.message.size() + 1);
        EXPECT_TRUE(tail.starts_with("note: ")) << tail;
        EXPECT_NE(tail.find("gdb"), std::string::npos) << tail;
        // The first newline in the tail is also its last character, so the report ends with
        // exactly one line break.
        EXPECT_EQ(tail.find('\n'), tail.size() - 1) << "the hint is one line";
    }
}

TEST(FatalReport, ShowsPositionsInsideTheSourceTreeRelativeToIt) {
    const auto here = std::source_location::current();
    std::string report = format_fatal_report("main", here, "m");
    EXPECT_TRUE(report.starts_with(
        "thread 'main' failed at tests/shell/fatal_test.cpp:" + std::to_string(here.line()) + ":"))
        << report;
}

TEST(Fatal, WritesOneReportAndUnwinds) {
    set_current_thread_name("main");
    CaptureStderr();
    int line = 0;
    try {
        // The fatal call must stay on the very next line, because the expected position is
        // computed from this one. Anything put between the two makes the test fail.
        line = __LINE__ + 1;
        fatal("Failed to setup app: error encountered during setup hook: no window");
    } catch (const FatalUnwind&) {
    }
    const std::string written = GetCapturedStderr();
    EXPECT_TRUE(written.starts_with(
        "thread 'main' failed at tests/shell/fatal_test.cpp:" + std::to_string(line) + ":"))
        << written;
    EXPECT_NE(written.find("\nFailed to setup app: error encountered during setup hook: "
                           "no window\nnote: "),
              std::string::npos)
        << written;
}

TEST(Fatal, IsNotCaughtAsAStandardException) {
    CaptureStderr();
    bool unwound = false;
    try {
        try {
            fatal("x");
        } catch (const std::exception&) {
            // Reached only if FatalUnwind derived from std::exception, in which case any general
            // handler on the way up could swallow a fatal error.
            ADD_FAILURE() << "an ordinary handler caught a fatal error";
        }
    } catch (const FatalUnwind&) {
        unwound = true;
    }
    // Ends the capture even though the text is not needed: GoogleTest allows one capture of
    // standard error at a time, and a later CaptureStderr would fail.
    static_cast<void>(GetCapturedStderr());
    EXPECT_TRUE(unwound);
}

using GuardDeathTest = ::testing::Test;

// Inside a system callback a fatal error cannot be passed up: a second report says so,
// and the process aborts.
TEST_F(GuardDeathTest, FatalErrorInACallbackAbortsAfterASecondReport) {
    // This style starts the test binary afresh for the child instead of only forking, which
    // matters when the process may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's standard error. [^\n]* keeps each piece within
    // its line, so the first report must be complete, hint included, before the second one begins.
    EXPECT_DEATH(
        {
            set_current_thread_name("main");
            guard_system_callback("activate", [] { fatal("the hook failed"); });
        },
        "thread 'main' failed at tests/shell/fatal_test.cpp:[0-9]+:[0-9]+:\n"
        "the hook failed\nnote: [^\n]*\n"
        "thread 'main' failed at [^\n]*\n"
        "[^\n]*\"activate\"[^\n]*cannot be passed up[^\n]*\n");
}

// An ordinary exception has written no report of its own by the time it reaches the guard, so its
// what() text must appear first, followed by the message naming the callback.
TEST_F(GuardDeathTest, OtherExceptionsInACallbackAreReportedAndAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        guard_system_callback("decide-policy", [] { throw std::runtime_error("bad hook"); }),
        "uncaught exception: bad hook\n(.|\n)*\"decide-policy\"[^\n]*cannot be passed up");
}

TEST(GuardSystemCallback, RunsTheBodyWhenNothingFails) {
    int calls = 0;
    guard_system_callback("activate", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tallowick::shell
