// The navigation hook: outside addresses go to the opener and are cancelled, all
// others proceed without starting anything.

#include "navigation_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stand_in_opener.h"
#include "trading_origin.h"
#include "url.h"

namespace tallowick {
namespace {

using testing_support::StandInDirectory;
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

void PrintTo(const HandOffCase& row, std::ostream* out) {
    *out << row.address;
}

class NavigationPolicyHandOff : public testing::TestWithParam<HandOffCase> {
protected:
    StandInDirectory dir_;
};

TEST_P(NavigationPolicyHandOff, CancelsAndRunsTheOpenerOnceWithTheSerialisedAddress) {
    const HandOffCase& row = GetParam();
    const std::string opener = dir_.recording_opener();
    const NavigationPolicy policy(kShippedTradingHost, opener);

    EXPECT_FALSE(policy(parsed(row.address)));
    EXPECT_EQ(dir_.calls(), std::vector<Args>{{row.handed_over}});
}

const HandOffCase kHandOffCases[] = {
    {"GainsRootPath", "https://x.com", "https://x.com/"},
    {"LowerCasedHostDefaultPortDropped", "https://DOCS.Pursa.IO:443/Guide", "https://docs.pursa.io/Guide"},
    {"KeepsEverythingElse", "https://me:pw@www.twitter.com:8443/a b?q=1#frag",
     "https://me:pw@www.twitter.com:8443/a%20b?q=1#frag"},
    {"SubdomainOfTradingHost", "https://beta.trade.tallowick.com/x", "https://beta.trade.tallowick.com/x"},
    {"Apex", "http://tallowick.com", "http://tallowick.com/"},
    {"Punycode", "https://\xE4\xBE\x8B.x.com/", "https://xn--fsq.x.com/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NavigationPolicyHandOff, testing::ValuesIn(kHandOffCases),
                         [](const testing::TestParamInfo<HandOffCase>& info) {
                             return std::string(info.param.name);
                         });

struct StayCase {
    const char* name;
    const char* address;
};

void PrintTo(const StayCase& row, std::ostream* out) {
    *out << row.address;
}

class NavigationPolicyStays : public testing::TestWithParam<StayCase> {
protected:
    StandInDirectory dir_;
};

TEST_P(NavigationPolicyStays, ProceedsWithoutStartingTheOpener) {
    const std::string opener = dir_.recording_opener();
    const NavigationPolicy policy(kShippedTradingHost, opener);

    EXPECT_TRUE(policy(parsed(GetParam().address)));
    EXPECT_FALSE(dir_.exists("calls"));
}

const StayCase kStayCases[] = {
    {"TradingOrigin", "https://trade.tallowick.com"},
    {"TradingHostDeepPath", "https://trade.tallowick.com/portfolio?tab=orders#open"},
    {"OtherSite", "https://example.org/"},
    {"LookAlike", "https://abcx.com/"},
    {"AboutBlank", "about:blank"},
    {"Data", "data:text/plain,hello"},
    {"Blob", "blob:https://trade.tallowick.com/0b6f6a9e"},
    {"OwnSchemeOnLocalhost", "tallowick-ipc://localhost/app/show"},
    {"Ipv4", "http://127.0.0.1:8443/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NavigationPolicyStays, testing::ValuesIn(kStayCases),
                         [](const testing::TestParamInfo<StayCase>& info) {
                             return std::string(info.param.name);
                         });

// Whatever becomes of the opener, an outside address never loads in the window.
TEST(NavigationPolicyFailingOpener, StillCancels) {
    StandInDirectory dir;
    const std::vector<std::string> openers = {
        dir.recording_opener(3),
        dir.script("killed", "kill -KILL $$\n"),
        dir.script("not-executable", "exit 0\n", 0644),
        dir.file("missing"),
        "relative/opener",
    };
    for (const std::string& opener : openers) {
        const NavigationPolicy policy(kShippedTradingHost, opener);
        EXPECT_FALSE(policy(parsed("https://x.com/"))) << opener;
    }
    EXPECT_EQ(dir.calls(), std::vector<Args>{{"https://x.com/"}});  // the one that ran
}

// Each decision is made afresh: nothing is remembered or cached between calls.
TEST(NavigationPolicyRepeated, RunsTheOpenerForEveryOutsideDecision) {
    StandInDirectory dir;
    const NavigationPolicy policy(kShippedTradingHost, dir.recording_opener());
    const url::Url outside = parsed("https://arbiscan.io/tx/1");

    EXPECT_FALSE(policy(outside));
    EXPECT_TRUE(policy(parsed("https://trade.tallowick.com/")));
    EXPECT_FALSE(policy(outside));
    EXPECT_EQ(dir.calls(), (std::vector<Args>{{"https://arbiscan.io/tx/1"},
                                              {"https://arbiscan.io/tx/1"}}));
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
