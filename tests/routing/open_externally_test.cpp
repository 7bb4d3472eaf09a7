// Handing an address to the URL opener: a real child process, started without a shell.

#include "open_externally.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stand_in_opener.h"
#include "url.h"

namespace tallowick {
namespace {

using testing_support::StandInDirectory;
using Args = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so each starts with an empty directory: a "calls"
// file found there can only come from that test's own opener.
class OpenExternally : public testing::Test {
protected:
    StandInDirectory dir_;
};

TEST_F(OpenExternally, PassesTheAddressAsItsOnlyArgumentWithoutAShell) {
    const std::string opener = dir_.recording_opener();
    // Shell syntax in query and fragment survives serialisation unencoded; a shell
    // anywhere on the way would run the command substitutions.
    const std::string canary = dir_.file("canary");
    // ${IFS} stands in for the blank between touch and its operand, because a literal blank would
    // be serialised as %20 and the command would no longer work. The canary path is absolute, so
    // the file would turn up in the test's directory whatever the working directory of the shell
    // that ran it.
    auto parsed =
        url::parse("https://x.com/a;b&c?q='1';$(touch${IFS}" + canary + ")&r=`touch${IFS}" +
                   canary + "`|x#f;$(touch${IFS}" + canary + ")&&true");
    ASSERT_TRUE(parsed.has_value());
    const std::string href(parsed->href());
    // Guards the premise: had the parser encoded these characters, the missing canary further down
    // would prove nothing.
    ASSERT_NE(href.find("$(touch"), std::string::npos) << href;
    ASSERT_NE(href.find(';'), std::string::npos) << href;

    const auto result = open_externally(href, opener);

    EXPECT_TRUE(result.has_value()) << result.error().message;
    // The script records its argument count before the arguments, so an address split in two, an
    // extra option or a second run would all show up here.
    EXPECT_EQ(dir_.calls(), std::vector<Args>{{href}});
    EXPECT_FALSE(dir_.exists("canary"));
}

TEST_F(OpenExternally, ChildHasNullStreamsAndNoInheritedDescriptors) {
    // A descriptor of ours without close-on-exec, far from anything the shell uses.
    const int opened = open("/dev/zero", O_RDONLY);
    const int leaked = fcntl(opened, F_DUPFD, 200);
    close(opened);
    ASSERT_GE(leaked, 200);

    const auto result = open_externally("https://x.com/", dir_.recording_opener());
    // Closed only after the opener has run, since it must be open while the child starts, and
    // before the assertions, which may leave the test early.
    close(leaked);

    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(dir_.read("streams"), "/dev/null\n/dev/null\n/dev/null\n");
    // The leading newline gives the first entry a line break on both sides like the others.
    // Searching for "\n200\n" then matches the whole entry 200 but not 1200 or 2001.
    const std::string descriptors = "\n" + dir_.read("descriptors");
    EXPECT_EQ(descriptors.find("\n" + std::to_string(leaked) + "\n"), std::string::npos)
        << descriptors;
}

// Whatever this process blocks or ignores, the opener (and any browser it leaves running)
// starts with no blocked signals and default actions.
TEST_F(OpenExternally, ChildStartsWithDefaultSignals) {
    // A blocked signal mask and ignored signals both survive fork and exec, so the child would
    // start with SIGUSR1 blocked and SIGTERM ignored unless open_externally resets them.
    sigset_t usr1, previous_mask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &previous_mask), 0);
    struct sigaction ignore {
    }, previous_term{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &previous_term), 0);

    const auto result = open_externally("https://x.com/", dir_.recording_opener());
    // Both settings are put back before the first assertion on the result. A failing ASSERT
    // returns from the test, and later tests in this process would otherwise run with SIGTERM
    // ignored.
    sigaction(SIGTERM, &previous_term, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);

    ASSERT_TRUE(result.has_value()) << result.error().message;
    // The signal sets as hexadecimal masks, bit n-1 for signal n. Signals 32 and 33 are
    // the C library's own and out of a program's reach.
    const std::string signals = dir_.read("signals");
    // Starting from all ones means a value that was not read cannot pass for an empty set.
    unsigned long long blocked = ~0ull, ignored = ~0ull;
    ASSERT_EQ(std::sscanf(signals.c_str(), "SigBlk: %llx SigIgn: %llx", &blocked, &ignored), 2)
        << signals;
    // Signal 32 is bit 31 and signal 33 is bit 32. An ignored SIGTERM, signal 15, would remain as
    // bit 14, or 0x4000, after this mask is taken out.
    constexpr unsigned long long kLibraryOwn = (1ull << 31) | (1ull << 32);
    EXPECT_EQ(blocked & ~kLibraryOwn, 0u) << signals;
    EXPECT_EQ(ignored & ~kLibraryOwn, 0u) << signals;
}

TEST_F(OpenExternally, ChildInheritsEnvironmentAndWorkingDirectory) {
    ASSERT_EQ(setenv("ROUTING_TEST_MARK", "inherited", 1), 0);
    const auto result = open_externally("https://x.com/", dir_.recording_opener());
    unsetenv("ROUTING_TEST_MARK");

    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(dir_.read("environment"), "inherited");
    // pwd ends its output with a newline, while the script writes the environment mark with a
    // printf that adds none.
    EXPECT_EQ(dir_.read("cwd"), std::filesystem::current_path().string() + "\n");
}

// The script writes its file only after sleeping. If the call returned once the child had started,
// the file would not exist yet and read() would give an empty string.
TEST_F(OpenExternally, WaitsForTheOpenerToExit) {
    const std::string opener =
        dir_.script("slow-opener", "sleep 0.3\necho done > '" + dir_.file("finished") + "'\n");
    const auto result = open_externally("https://x.com/", opener);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(dir_.read("finished"), "done\n");
}

// Every way the opener can fail is a failure value naming it; nothing succeeds by
// accident.
struct FailureCase {
    const char* name;
    const char* script_body;  // nullptr: no file is written
    // Given to chmod once the script is written; has no effect in the row without a script.
    mode_t mode;
    OpenError::Kind kind;
    const char* message_part;
};

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

class OpenExternallyFailure : public testing::TestWithParam<FailureCase> {
protected:
    StandInDirectory dir_;
};

TEST_P(OpenExternallyFailure, ReportsAFailureNamingTheOpener) {
    const FailureCase& row = GetParam();
    // file() only builds a path, so in the row without a script the opener's name is valid and
    // absolute but nothing exists there.
    const std::string opener = row.script_body != nullptr
                                   ? dir_.script("opener", row.script_body, row.mode)
                                   : dir_.file("opener");

    const auto result = open_externally("https://x.com/", opener);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, row.kind) << result.error().message;
    EXPECT_NE(result.error().message.find(opener), std::string::npos) << result.error().message;
    EXPECT_NE(result.error().message.find(row.message_part), std::string::npos)
        << result.error().message;
}

// The TERM row has the shell kill itself; its sleep is reached only if the signal did not end it
// at once. The last two rows expect a failed exec to come back as start_failed with the system's
// error text, not as an exit status of the child.
const FailureCase kFailureCases[] = {
    {"NonZeroStatus", "exit 3\n", 0755, OpenError::Kind::exit_status, "exited with status 3"},
    {"StatusOne", "exit 1\n", 0755, OpenError::Kind::exit_status, "exited with status 1"},
    {"KilledBySignal", "kill -TERM $$\nsleep 5\n", 0755, OpenError::Kind::signal,
     "signal 15 (SIGTERM)"},
    {"Missing", nullptr, 0, OpenError::Kind::start_failed, "No such file or directory"},
    {"NotExecutable", "exit 0\n", 0644, OpenError::Kind::start_failed, "Permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenExternallyFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Only http and https addresses reach the opener: it would hand a "file" address with a
// host to the file manager (a network share), and other schemes to whatever program
// claims them. Refused before anything starts; the message names the scheme, never the
// address.
struct RefusedAddressCase {
    const char* name;
    const char* address;
    // Includes the quotes and the colon, so the scheme has to appear in exactly that form.
    const char* message_part;
};

void PrintTo(const RefusedAddressCase& row, std::ostream* out) { *out << row.name; }

class OpenExternallyRefusesAddress : public testing::TestWithParam<RefusedAddressCase> {
protected:
    StandInDirectory dir_;
};

TEST_P(OpenExternallyRefusesAddress, StartsNothingAndSaysWhy) {
    const RefusedAddressCase& row = GetParam();
    const auto result = open_externally(row.address, dir_.recording_opener());

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, OpenError::Kind::not_web_address) << result.error().message;
    EXPECT_NE(result.error().message.find(row.message_part), std::string::npos)
        << result.error().message;
    // Most rows have x.com in their address, so finding it would mean the message repeats the
    // address.
    EXPECT_EQ(result.error().message.find("x.com"), std::string::npos) << result.error().message;
    // The recording opener creates this file on its first run, so its absence shows that no opener
    // ran.
    EXPECT_FALSE(dir_.exists("calls"));
}

// clang-format off
const RefusedAddressCase kRefusedAddressCases[] = {
    {"FileShare", "file://x.com/etc/passwd", "\"file:\" address"},
    {"LocalFile", "file:///etc/passwd", "\"file:\" address"},
    {"Ftp", "ftp://x.com/", "\"ftp:\" address"},
    {"Smb", "smb://x.com/s", "\"smb:\" address"},
    {"CustomScheme", "foo://x.com/", "\"foo:\" address"},
    {"JavascriptWithHost", "javascript://x.com/%0aalert(1)", "\"javascript:\" address"},
    {"WebSocket", "wss://x.com/", "\"wss:\" address"},
    {"Mailto", "mailto:a@x.com", "\"mailto:\" address"},
    {"NotAUrl", "x.com/etc/passwd", "not a valid URL"},
    {"Empty", "", "not a valid URL"},
    // The parser forgives these; an opener might take the text for a file name.
    {"LeadingBlank", " https://x.com/", "does not begin with its scheme"},
    {"LeadingControl", "\x01https://x.com/", "does not begin with its scheme"},
    {"TabInScheme", "ht\ttps://x.com/", "does not begin with its scheme"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, OpenExternallyRefusesAddress,
                         testing::ValuesIn(kRefusedAddressCases),
                         [](const testing::TestParamInfo<RefusedAddressCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(OpenExternally, HandsOverWebAddressesAsWritten) {
    // One script serves all three calls and appends to the same file. Since each call waits for
    // its opener to exit, the records are in call order.
    const std::string opener = dir_.recording_opener();
    for (const char* address : {"http://x.com/", "https://x.com/a?b#c", "HTTPS://X.COM/"}) {
        const auto result = open_externally(address, opener);
        EXPECT_TRUE(result.has_value()) << address << ": " << result.error().message;
    }
    EXPECT_EQ(dir_.calls(),
              (std::vector<Args>{{"http://x.com/"}, {"https://x.com/a?b#c"}, {"HTTPS://X.COM/"}}));
}

// A bare name would need a search through PATH, and the other relative forms would depend on the
// working directory. No directory is needed here because no opener should start.
TEST(OpenExternallyRequest, RefusesAnOpenerThatIsNotAnAbsolutePath) {
    for (const char* opener : {"", "xdg-open", "bin/xdg-open", "./opener"}) {
        const auto result = open_externally("https://x.com/", opener);
        ASSERT_FALSE(result.has_value()) << opener;
        EXPECT_EQ(result.error().kind, OpenError::Kind::invalid_request);
        EXPECT_NE(result.error().message.find("not an absolute path"), std::string::npos);
    }
}

TEST_F(OpenExternally, RefusesTextsWithANulByteInsteadOfCuttingThemShort) {
    using namespace std::literals;
    const std::string opener = dir_.recording_opener();

    const auto bad_address = open_externally("https://x.com/\0https://evil.example/"sv, opener);
    ASSERT_FALSE(bad_address.has_value());
    EXPECT_EQ(bad_address.error().kind, OpenError::Kind::invalid_request);

    // Cut at the NUL, this would be the path of the working script, which would then run and leave
    // a "calls" file.
    const auto bad_opener = open_externally("https://x.com/", opener + "\0tail"s);
    ASSERT_FALSE(bad_opener.has_value());
    EXPECT_EQ(bad_opener.error().kind, OpenError::Kind::invalid_request);

    EXPECT_FALSE(dir_.exists("calls"));
}

}  // namespace
}  // namespace tallowick
