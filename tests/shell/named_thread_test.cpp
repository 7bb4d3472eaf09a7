#include "named_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "fatal.h"

namespace tallowick::shell {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

constexpr std::size_t kEightMiB = 8 * 1024 * 1024;

struct SeenOnThread {
    std::string name;     // the name in fatal-error reports
    std::string os_name;  // the kernel's copy
    std::size_t stack_bytes = 0;
    bool other_thread = false;
};

SeenOnThread look_around(pthread_t caller) {
    SeenOnThread seen;
    seen.name = current_thread_name();
    char os_name[16] = {};
    pthread_getname_np(pthread_self(), os_name, sizeof os_name);
    seen.os_name = os_name;
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &seen.stack_bytes);
    pthread_attr_destroy(&attributes);
    seen.other_thread = !pthread_equal(caller, pthread_self());
    return seen;
}

TEST(RunOnThread, RunsOnANewThreadWithItsNameAndStack) {
    set_current_thread_name("main");
    const pthread_t caller = pthread_self();
    struct Case {
        std::string name;
        std::string expected_os_name;  // cut to the kernel's 15 bytes
    };
    const Case cases[] = {
        {"create-context", "create-context"},
        {"a-thread-name-longer-than-fifteen", "a-thread-name-l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen =
            run_on_thread(ThreadOptions{c.name, kEightMiB}, [&] { return look_around(caller); });
        ASSERT_TRUE(seen.has_value()) << seen.error().description;
        ASSERT_TRUE(seen->has_value());
        EXPECT_TRUE((*seen)->other_thread);
        EXPECT_EQ((*seen)->name, c.name);
        EXPECT_EQ((*seen)->os_name, c.expected_os_name);
        EXPECT_GE((*seen)->stack_bytes, kEightMiB);
    }
    EXPECT_EQ(current_thread_name(), "main") << "the caller's name is its own";
}

// The main thread's name in the system is the process's name, as process lists show it.
TEST(ThreadName, NamingTheMainThreadLeavesTheProcessNameAlone) {
    char before[16] = {};
    pthread_getname_np(pthread_self(), before, sizeof before);
    set_current_thread_name("main");
    char after[16] = {};
    pthread_getname_np(pthread_self(), after, sizeof after);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(current_thread_name(), "main");
}

TEST(RunOnThread, HandsBackAMoveOnlyValue) {
    auto result =
        run_on_thread(ThreadOptions{"worker", kEightMiB}, [] { return std::make_unique<int>(42); });
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(***result, 42);
}

// A fatal error ends only the thread: its report names the thread, and the caller
// learns that the thread failed.
TEST(RunOnThread, FatalErrorEndsOnlyThatThread) {
    CaptureStderr();
    auto result = run_on_thread(ThreadOptions{"create-context", kEightMiB}, []() -> int {
        fatal("cannot parse the version \"x\" as a semantic version");
    });
    const std::string written = GetCapturedStderr();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(written.starts_with("thread 'create-context' failed at tests/shell/")) << written;
    EXPECT_NE(written.find("\ncannot parse the version \"x\" as a semantic version\n"),
              std::string::npos);
}

TEST(RunOnThread, OtherExceptionsAreReportedLikeFatalErrors) {
    CaptureStderr();
    auto end = run_thread_and_join(ThreadOptions{"worker", kEightMiB},
                                   [] { throw std::runtime_error("out of luck"); });
    const std::string written = GetCapturedStderr();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, ThreadEnd::failed);
    EXPECT_TRUE(written.starts_with("thread 'worker' failed at ")) << written;
    EXPECT_NE(written.find("\nuncaught exception: out of luck\n"), std::string::npos) << written;
}

// The system's refusal comes back as a value with its description; the body never runs.
TEST(RunOnThread, ThreadThatCannotBeCreatedIsAnError) {
    struct Case {
        const char* name;
        std::size_t stack_bytes;
    };
    const Case cases[] = {
        {"stack below the system minimum", 1},
        {"stack larger than the address space allows", std::numeric_limits<std::size_t>::max() / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        auto end =
            run_thread_and_join(ThreadOptions{"too-big", c.stack_bytes}, [&] { ran = true; });
        ASSERT_FALSE(end.has_value());
        EXPECT_NE(end.error().code, 0);
        EXPECT_FALSE(end.error().description.empty());
        EXPECT_FALSE(ran);
    }
}

}  // namespace
}  // namespace tallowick::shell
