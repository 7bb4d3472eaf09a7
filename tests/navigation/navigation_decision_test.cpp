// The web view's decision for one navigation action: downloads are cancelled without the
// hook, addresses the parser rejects are followed without it, the shell's private schemes
// are cancelled without it, the hook decides the rest.

#include "navigation_decision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tallowick::shell {
namespace {

struct DecisionCase {
    const char* name;
    PerformAs perform_as;
    const char* target;
    std::optional<bool> hook_answer;  // nullopt: no hook installed
    NavigationDecision expected;
    std::vector<std::string> hook_saw;  // the addresses the hook was asked about
};

void PrintTo(const DecisionCase& row, std::ostream* out) { *out << '"' << row.target << '"'; }

class DecideNavigationAction : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecideNavigationAction, AsksTheHookOnlyWhenItShould) {
    const DecisionCase& row = GetParam();
    std::vector<std::string> asked;
    NavigationHook hook;
    if (row.hook_answer) {
        hook = [&asked, answer = *row.hook_answer](const url::Url& target) {
            asked.emplace_back(target.href());
            return answer;
        };
    }

    const NavigationDecision decision =
        decide_navigation_action(hook, NavigationAction{row.target, row.perform_as});

    EXPECT_EQ(decision, row.expected);
    EXPECT_EQ(asked, row.hook_saw);
    if (row.perform_as == PerformAs::load) {
        // The short form for an action to be loaded decides the same.
        EXPECT_EQ(decide_navigation(hook, row.target), row.expected);
    }
}

constexpr auto kLoad = PerformAs::load;
constexpr auto kDownload = PerformAs::download;
constexpr auto kFollow = NavigationDecision::follow;
constexpr auto kCancel = NavigationDecision::cancel;

// clang-format off
const DecisionCase kCases[] = {
    // Actions to be loaded: the hook decides what it can read, and gets it parsed.
    {"LoadAllowedByTheHook", kLoad, "https://trade.tallowick.com/markets", true, kFollow,
     {"https://trade.tallowick.com/markets"}},
    {"LoadCancelledByTheHook", kLoad, "HTTPS://X.COM:443?q=a b#f", false, kCancel,
     {"https://x.com/?q=a%20b#f"}},
    {"TradingHomeAllowed", kLoad, "https://trade.tallowick.com/", true, kFollow,
     {"https://trade.tallowick.com/"}},
    {"OutsideDocumentationCancelled", kLoad, "https://docs.pursa.io/guide", false, kCancel,
     {"https://docs.pursa.io/guide"}},
    {"HookSeesTheSerialisedAddress", kLoad, "HTTPS://X.COM:443/a/../b?q#f", false, kCancel,
     {"https://x.com/b?q#f"}},
    {"AboutBlankAsked", kLoad, "about:blank", true, kFollow, {"about:blank"}},
    {"NoHookFollowsEverything", kLoad, "https://x.com/", std::nullopt, kFollow, {}},

    // What the hook cannot read is followed without asking it; the engine shows its own
    // error for such an address. There is no base: a relative address does not parse.
    {"RelativeAddressIsNotResolved", kLoad, "/markets", false, kFollow, {}},
    {"EmptyAddress", kLoad, "", false, kFollow, {}},
    {"UnclosedIpv6Host", kLoad, "https://[::1", false, kFollow, {}},
    {"SpaceInHost", kLoad, "http://exa mple.com/", false, kFollow, {}},
    {"NotAnAddress", kLoad, "not a url", false, kFollow, {}},

    // The shell's private schemes never become a document, whatever the hook would say.
    {"BuiltInContentScheme", kLoad, "tallowick://localhost/x", true, kCancel, {}},
    {"BuiltInContentSchemeInCapitals", kLoad, "TALLOWICK://localhost/", true, kCancel, {}},
    {"BuiltInContentSchemeOtherHost", kLoad, "tallowick://trade.tallowick.com/", true, kCancel,
     {}},
    {"CallScheme", kLoad, "tallowick-bridge://localhost/plugin%3Aapp%7Cname", true, kCancel, {}},
    {"PrivateSchemeWithoutHook", kLoad, "tallowick-bridge://localhost/", std::nullopt, kCancel,
     {}},
    {"SchemeThatOnlyStartsLikeOurs", kLoad, "tallowick-file://localhost/tmp/a", true, kFollow,
     {"tallowick-file://localhost/tmp/a"}},
    {"BlobOfTheTradingOriginIsAsked", kLoad, "blob:https://trade.tallowick.com/0b6f", true, kFollow,
     {"blob:https://trade.tallowick.com/0b6f"}},

    // Downloads are cancelled before anything else, whatever the address and the hook.
    {"DownloadOfAnAllowedAddress", kDownload, "https://trade.tallowick.com/statement.csv", true,
     kCancel, {}},
    {"DownloadOfAnOutsideAddress", kDownload, "https://x.com/file", false, kCancel, {}},
    {"DownloadOfAnUnparsableAddress", kDownload, "https://exa mple.com/", true, kCancel, {}},
    {"DownloadWithoutHook", kDownload, "data:text/plain,hi", std::nullopt, kCancel, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, DecideNavigationAction, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecisionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tallowick::shell
