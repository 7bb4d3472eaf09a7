// The navigation hook: outside web addresses go to the opener and are cancelled, other
// outside addresses are cancelled without starting anything, all others proceed. The
// hook never waits for the opener: outcomes arrive through its report.

#include "navigation_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "outcome_log.h"
#include "stand_in_opener.h"
#include "trading_origin.h"
#include "url.h"

namespace tallowick {
namespace {

using testing_support::OutcomeLog;
using testing_support::StandInDirectory;
using testing_support::wait_until;
using Args = std::vector<std::string>;

constexpr std::string_view kShippedTradingHost = "trade.tallowick.com";

url::Url parsed(std::string_view text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << "does not parse: " << text;
    return parsed.has_value() ? *std::move(parsed) : url::Url{};
}

struct HandOffCase {
    const char* name;
    const char* address;
    const char* handed_over;  // the serialised text the opener must receive
};

void PrintTo(const HandOffCase& row, std::ostream* out) { *out << row.address; }

class NavigationPolicyHandOff : public testing::TestWithParam<HandOffCase> {
protected:
    StandInDirectory dir_;
    OutcomeLog log_;
};

TEST_P(NavigationPolicyHandOff, CancelsAndRunsTheOpenerOnceWithTheSerialisedAddress) {
    const HandOffCase& row = GetParam();
    const std::string opener = dir_.recording_opener();
    const NavigationPolicy policy(kShippedTradingHost, opener, log_.report());

    EXPECT_FALSE(policy(parsed(row.address)));
    const auto outcomes = log_.wait_for(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].has_value()) << outcomes[0].error().message;
    EXPECT_EQ(dir_.calls(), std::vector<Args>{{row.handed_over}});
}

const HandOffCase kHandOffCases[] = {
    {"Http", "http://x.com/", "http://x.com/"},
    {"Https", "https://x.com/", "https://x.com/"},
    {"GainsRootPath", "https://x.com", "https://x.com/"},
    {"SchemeLowerCased", "HTTPS://x.com/a", "https://x.com/a"},
    {"LowerCasedHostDefaultPortDropped", "https://DOCS.Pursa.IO:443/Guide",
     "https://docs.pursa.io/Guide"},
    {"KeepsEverythingElse", "https://me:pw@www.twitter.com:8443/a b?q=1#frag",
     "https://me:pw@www.twitter.com:8443/a%20b?q=1#frag"},
    {"SubdomainOfTradingHost", "https://beta.trade.tallowick.com/x",
     "https://beta.trade.tallowick.com/x"},
    {"Apex", "http://tallowick.com", "http://tallowick.com/"},
    {"Punycode", "https://\xE4\xBE\x8B.x.com/", "https://xn--fsq.x.com/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NavigationPolicyHandOff, testing::ValuesIn(kHandOffCases),
                         [](const testing::TestParamInfo<HandOffCase>& info) {
                             return std::string(info.param.name);
                         });

struct AddressCase {
    const char* name;
    const char* address;
};

void PrintTo(const AddressCase& row, std::ostream* out) { *out << row.address; }

// Outside hosts under other schemes: an opener would give them to a file manager, a file
// share, a script or whatever program claims the scheme. Cancelled, and nothing starts.
class NavigationPolicyNonWebOutside : public testing::TestWithParam<AddressCase> {
protected:
    StandInDirectory dir_;
    OutcomeLog log_;
};

TEST_P(NavigationPolicyNonWebOutside, CancelsWithoutStartingTheOpener) {
    const NavigationPolicy policy(kShippedTradingHost, dir_.recording_opener(), log_.report());

    EXPECT_FALSE(policy(parsed(GetParam().address)));
    // The opener would have started (and failed to start) before the call returned.
    EXPECT_EQ(log_.outcomes().size(), 0u);
    EXPECT_FALSE(dir_.exists("calls"));
}

const AddressCase kNonWebOutsideCases[] = {
    {"FileShare", "file://x.com/etc/passwd"},
    {"Ftp", "ftp://x.com/"},
    {"Smb", "smb://x.com/s"},
    {"CustomScheme", "foo://x.com/"},
    {"JavascriptWithHost", "javascript://x.com/%0aalert(1)"},
    {"WebSocket", "wss://x.com/stream"},
    {"OwnSchemeOnOutsideHost", "tallowick://x.com/"},
    {"SubdomainOfTradingHostOverFtp", "ftp://beta.trade.tallowick.com/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NavigationPolicyNonWebOutside,
                         testing::ValuesIn(kNonWebOutsideCases),
                         [](const testing::TestParamInfo<AddressCase>& info) {
                             return std::string(info.param.name);
                         });

class NavigationPolicyStays : public testing::TestWithParam<AddressCase> {
protected:
    StandInDirectory dir_;
    OutcomeLog log_;
};

TEST_P(NavigationPolicyStays, ProceedsWithoutStartingTheOpener) {
    const std::string opener = dir_.recording_opener();
    const NavigationPolicy policy(kShippedTradingHost, opener, log_.report());

    EXPECT_TRUE(policy(parsed(GetParam().address)));
    EXPECT_EQ(log_.outcomes().size(), 0u);
    EXPECT_FALSE(dir_.exists("calls"));
}

const AddressCase kStayCases[] = {
    {"TradingOrigin", "https://trade.tallowick.com"},
    {"TradingHostDeepPath", "https://trade.tallowick.com/portfolio?tab=orders#open"},
    {"OtherSite", "https://example.org/"},
    {"LookAlike", "https://abcx.com/"},
    {"AboutBlank", "about:blank"},
    {"Data", "data:text/plain,hello"},
    {"Blob", "blob:https://trade.tallowick.com/0b6f6a9e"},
    {"OwnSchemeOnLocalhost", "tallowick-ipc://localhost/app/show"},
    {"Ipv4", "http://127.0.0.1:8443/"},
    // Hosts that are not outside keep their way whatever the scheme: the engine decides
    // what it loads (it refuses local files to web pages, and shows nothing for schemes
    // it does not know). The opener is never involved.
    {"LocalFile", "file:///etc/passwd"},
    {"CustomSchemeOnTradingHost", "foo://trade.tallowick.com/"},
    {"FtpOnOtherSite", "ftp://example.org/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NavigationPolicyStays, testing::ValuesIn(kStayCases),
                         [](const testing::TestParamInfo<AddressCase>& info) {
                             return std::string(info.param.name);
                         });

// Whatever becomes of the opener, an outside address never loads in the window, and
// each failure reaches the report as the kind it is.
TEST(NavigationPolicyFailingOpener, StillCancelsAndReportsTheFailure) {
    StandInDirectory dir;
    struct Row {
        std::string opener;
        OpenError::Kind kind;
    };
    const std::vector<Row> rows = {
        {dir.recording_opener(3), OpenError::Kind::exit_status},
        {dir.script("killed", "kill -KILL $$\n"), OpenError::Kind::signal},
        {dir.script("not-executable", "exit 0\n", 0644), OpenError::Kind::start_failed},
        {dir.file("missing"), OpenError::Kind::start_failed},
        {"relative/opener", OpenError::Kind::invalid_request},
    };
    for (const Row& row : rows) {
        OutcomeLog log;
        const NavigationPolicy policy(kShippedTradingHost, row.opener, log.report());
        EXPECT_FALSE(policy(parsed("https://x.com/"))) << row.opener;
        const auto outcomes = log.wait_for(1);
        ASSERT_EQ(outcomes.size(), 1u) << row.opener;
        ASSERT_FALSE(outcomes[0].has_value()) << row.opener;
        EXPECT_EQ(outcomes[0].error().kind, row.kind) << outcomes[0].error().message;
        EXPECT_EQ(outcomes[0].error().message.find("x.com"), std::string::npos)
            << "the address is not for reports: " << outcomes[0].error().message;
    }
    EXPECT_EQ(dir.calls(), std::vector<Args>{{"https://x.com/"}});  // the one that ran
}

// Each decision is made afresh: nothing is remembered or cached between calls.
TEST(NavigationPolicyRepeated, RunsTheOpenerForEveryOutsideDecision) {
    StandInDirectory dir;
    OutcomeLog log;
    const NavigationPolicy policy(kShippedTradingHost, dir.recording_opener(), log.report());
    const url::Url outside = parsed("https://arbiscan.io/tx/1");

    EXPECT_FALSE(policy(outside));
    EXPECT_TRUE(policy(parsed("https://trade.tallowick.com/")));
    EXPECT_FALSE(policy(outside));
    EXPECT_EQ(log.wait_for(2).size(), 2u);
    EXPECT_EQ(dir.calls(),
              (std::vector<Args>{{"https://arbiscan.io/tx/1"}, {"https://arbiscan.io/tx/1"}}));
}

// A browser that the opener runs in the foreground keeps it running for as long as the
// browser is open: the decision comes back at once, and a second outside link starts a
// second opener while the first still runs.
TEST(NavigationPolicySlowOpener, DecidesWithoutWaitingForTheOpener) {
    StandInDirectory dir;
    OutcomeLog log;
    const NavigationPolicy policy(kShippedTradingHost, dir.held_opener(), log.report());

    EXPECT_FALSE(policy(parsed("https://x.com/first")));
    EXPECT_FALSE(policy(parsed("https://x.com/second")));
    ASSERT_TRUE(wait_until([&] {
        try {
            return dir.calls().size() == 2;
        } catch (const std::exception&) {
            return false;  // a record being written
        }
    }));
    EXPECT_EQ(log.outcomes().size(), 0u) << "both openers are still held";

    dir.release();
    const auto outcomes = log.wait_for(2);
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    }
    // Two openers run at once: either may write its record first.
    auto calls = dir.calls();
    std::ranges::sort(calls);
    EXPECT_EQ(calls, (std::vector<Args>{{"https://x.com/first"}, {"https://x.com/second"}}));
}

// The default policy uses this build's trading host; it must let the first load
// through. (Only addresses that are not outside: this build's opener is never run.)
TEST(NavigationPolicyBuildSettings, AllowsThisBuildsTradingOrigin) {
    const NavigationPolicy policy;
    EXPECT_TRUE(policy(parsed(TradingOrigin)));
    EXPECT_TRUE(policy(parsed(TradingOriginWithSlash)));
}

}  // namespace
}  // namespace tallowick
