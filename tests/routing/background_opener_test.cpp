// Handing addresses to the opener in the background: the caller gets the process id at
// once, a thread of the hand-off's own reaps the opener, and every outcome reaches the
// report exactly once.

#include "background_opener.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "outcome_log.h"
#include "stand_in_opener.h"

namespace tallowick {
namespace {

using testing_support::OutcomeLog;
using testing_support::StandInDirectory;
using testing_support::wait_until;
using Args = std::vector<std::string>;

// Children of this process that have ended but were never reaped.
std::vector<pid_t> zombie_children() {
    std::vector<pid_t> zombies;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        const auto end_of_name = stat.rfind(')');
        if (end_of_name == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + end_of_name + 1, " %c %d", &state, &parent) != 2) continue;
        if (parent == getpid() && state == 'Z')
            zombies.push_back(std::stoi(entry.path().filename()));
    }
    return zombies;
}

bool calls_reached(const StandInDirectory& dir, std::size_t count) {
    try {
        return dir.calls().size() >= count;
    } catch (const std::exception&) {
        return false;  // a record being written
    }
}

TEST(BackgroundOpener, ReturnsWhileTheOpenerRunsAndReapsItOnceItEnds) {
    StandInDirectory dir;
    OutcomeLog log;
    const BackgroundOpener opener(dir.held_opener(), log.report());

    const auto child = opener.open("https://x.com/");
    ASSERT_TRUE(child.has_value()) << child.error().message;
    ASSERT_TRUE(wait_until([&] { return calls_reached(dir, 1); }));
    EXPECT_EQ(kill(*child, 0), 0) << "the opener is held, so it still runs";
    EXPECT_EQ(log.outcomes().size(), 0u);

    dir.release();
    const auto outcomes = log.wait_for(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].has_value()) << outcomes[0].error().message;
    // Reaped already: it is no longer a child of this process, and nothing is a zombie.
    errno = 0;
    EXPECT_EQ(waitpid(*child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
    EXPECT_EQ(dir.calls(), std::vector<Args>{{"https://x.com/"}});
}

// Every way a hand-off can end reaches the report once, as the kind it is: failures to
// start before `open` returns (and as its result), everything else when the opener ends.
enum class OpenerFile : std::uint8_t { script, missing, relative_path };

struct OutcomeCase {
    const char* name;
    OpenerFile file;
    const char* script_body;  // OpenerFile::script only
    mode_t mode;
    const char* address;
    std::optional<OpenError::Kind> failure;  // nullopt: success
    bool started;
};

void PrintTo(const OutcomeCase& row, std::ostream* out) { *out << row.name; }

class BackgroundOpenerOutcome : public testing::TestWithParam<OutcomeCase> {
protected:
    StandInDirectory dir_;
    OutcomeLog log_;
};

TEST_P(BackgroundOpenerOutcome, ReportsHowTheHandOffEnded) {
    const OutcomeCase& row = GetParam();
    std::string program;
    switch (row.file) {
        case OpenerFile::script:
            program = dir_.script(
                "opener", "echo ran > '" + dir_.file("ran") + "'\n" + row.script_body, row.mode);
            break;
        case OpenerFile::missing:
            program = dir_.file("opener");
            break;
        case OpenerFile::relative_path:
            program = "relative/opener";
            break;
    }
    const BackgroundOpener opener(program, log_.report());

    const auto child = opener.open(row.address);

    ASSERT_EQ(child.has_value(), row.started);
    if (!row.started) {
        // Reported on this thread, before `open` returned.
        const auto outcomes = log_.outcomes();
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_FALSE(outcomes[0].has_value());
        EXPECT_EQ(outcomes[0].error().kind, *row.failure) << outcomes[0].error().message;
        EXPECT_EQ(outcomes[0].error().kind, child.error().kind);
        EXPECT_FALSE(dir_.exists("ran"));
        return;
    }
    const auto outcomes = log_.wait_for(1);
    ASSERT_EQ(outcomes.size(), 1u);
    if (row.failure) {
        ASSERT_FALSE(outcomes[0].has_value());
        EXPECT_EQ(outcomes[0].error().kind, *row.failure) << outcomes[0].error().message;
        EXPECT_NE(outcomes[0].error().message.find(program), std::string::npos)
            << outcomes[0].error().message;
    } else {
        EXPECT_TRUE(outcomes[0].has_value()) << outcomes[0].error().message;
    }
    EXPECT_TRUE(dir_.exists("ran"));
    EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
}

constexpr auto kScript = OpenerFile::script;

// clang-format off
const OutcomeCase kOutcomeCases[] = {
    {"ExitsZero", kScript, "exit 0\n", 0755, "https://x.com/", std::nullopt, true},
    {"ExitsNonZero", kScript, "exit 3\n", 0755, "https://x.com/", OpenError::Kind::exit_status, true},
    {"KilledBySignal", kScript, "kill -TERM $$\nsleep 5\n", 0755, "https://x.com/",
     OpenError::Kind::signal, true},
    {"Missing", OpenerFile::missing, nullptr, 0, "https://x.com/", OpenError::Kind::start_failed, false},
    {"NotExecutable", kScript, "exit 0\n", 0644, "https://x.com/", OpenError::Kind::start_failed, false},
    {"NotAWebAddress", kScript, "exit 0\n", 0755, "file://x.com/etc/passwd",
     OpenError::Kind::not_web_address, false},
    {"RelativeOpener", OpenerFile::relative_path, nullptr, 0, "https://x.com/",
     OpenError::Kind::invalid_request, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundOpenerOutcome, testing::ValuesIn(kOutcomeCases),
                         [](const testing::TestParamInfo<OutcomeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BackgroundOpener, RunsManyOpenersAtOnceAndReapsEveryOne) {
    StandInDirectory dir;
    OutcomeLog log;
    const BackgroundOpener opener(dir.held_opener(), log.report());
    constexpr int kCount = 8;

    std::vector<Args> expected;
    for (int i = 0; i < kCount; ++i) {
        const std::string address = "https://x.com/" + std::to_string(i);
        ASSERT_TRUE(opener.open(address).has_value());
        expected.push_back({address});
    }
    ASSERT_TRUE(wait_until([&] { return calls_reached(dir, kCount); }));
    EXPECT_EQ(log.outcomes().size(), 0u) << "every opener runs at the same time";

    dir.release();
    const auto outcomes = log.wait_for(kCount);
    ASSERT_EQ(outcomes.size(), std::size_t{kCount});
    for (const auto& outcome : outcomes)
        EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    auto calls = dir.calls();
    std::sort(calls.begin(), calls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
}

// The waiting thread must survive a report that throws (an escaping exception would end
// the whole program).
TEST(BackgroundOpener, AReportThatThrowsEndsNothing) {
    StandInDirectory dir;
    OutcomeLog log;
    auto forward = log.report();
    const BackgroundOpener opener(dir.recording_opener(), [&](const OpenOutcome& outcome) {
        forward(outcome);
        throw std::runtime_error("report failed");
    });

    ASSERT_TRUE(opener.open("https://x.com/1").has_value());
    ASSERT_TRUE(opener.open("https://x.com/2").has_value());
    EXPECT_EQ(log.wait_for(2).size(), 2u);
    EXPECT_FALSE(opener.open("ftp://x.com/").has_value());  // thrown on this thread
    EXPECT_EQ(log.wait_for(3).size(), 3u);
}

}  // namespace
}  // namespace tallowick
