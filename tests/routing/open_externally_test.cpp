// Handing an address to the URL opener: a real child process, started without a shell.

#include "open_externally.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "stand_in_opener.h"
#include "url.h"

namespace tallowick {
namespace {

using testing_support::StandInDirectory;
using Args = std::vector<std::string>;

class OpenExternally : public testing::Test {
protected:
    StandInDirectory dir_;
};

TEST_F(OpenExternally, PassesTheAddressAsItsOnlyArgumentWithoutAShell) {
    const std::string opener = dir_.recording_opener();
    // Shell syntax in query and fragment survives serialisation unencoded; a shell
    // anywhere on the way would run the command substitutions.
    const std::string canary = dir_.file("canary");
    auto parsed = url::parse("https://x.com/a;b&c?q='1';$(touch${IFS}" + canary +
                             ")&r=`touch${IFS}" + canary + "`|x#f;$(touch${IFS}" + canary +
                             ")&&true");
    ASSERT_TRUE(parsed.has_value());
    const std::string href(parsed->href());
    ASSERT_NE(href.find("$(touch"), std::string::npos) << href;
    ASSERT_NE(href.find(';'), std::string::npos) << href;

    const auto result = open_externally(href, opener);

    EXPECT_TRUE(result.has_value()) << result.error().message;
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
    close(leaked);

    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(dir_.read("streams"), "/dev/null\n/dev/null\n/dev/null\n");
    const std::string descriptors = "\n" + dir_.read("descriptors");
    EXPECT_EQ(descriptors.find("\n" + std::to_string(leaked) + "\n"), std::string::npos)
        << descriptors;
}

TEST_F(OpenExternally, ChildInheritsEnvironmentAndWorkingDirectory) {
    ASSERT_EQ(setenv("ROUTING_TEST_MARK", "inherited", 1), 0);
    const auto result = open_externally("https://x.com/", dir_.recording_opener());
    unsetenv("ROUTING_TEST_MARK");

    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(dir_.read("environment"), "inherited");
    EXPECT_EQ(dir_.read("cwd"), std::filesystem::current_path().string() + "\n");
}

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
    mode_t mode;
    OpenError::Kind kind;
    const char* message_part;
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class OpenExternallyFailure : public testing::TestWithParam<FailureCase> {
protected:
    StandInDirectory dir_;
};

TEST_P(OpenExternallyFailure, ReportsAFailureNamingTheOpener) {
    const FailureCase& row = GetParam();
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

    const auto bad_opener = open_externally("https://x.com/", opener + "\0tail"s);
    ASSERT_FALSE(bad_opener.has_value());
    EXPECT_EQ(bad_opener.error().kind, OpenError::Kind::invalid_request);

    EXPECT_FALSE(dir_.exists("calls"));
}

}  // namespace
}  // namespace tallowick
