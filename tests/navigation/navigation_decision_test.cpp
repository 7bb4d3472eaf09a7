// The web view's decision for one navigation action: downloads are cancelled without the
// hook, addresses the parser rejects are followed without it, the hook decides the rest.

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
    std::optional<bool> hook_answer;        // nullopt: no hook installed
    NavigationDecision expected;
    std::vector<std::string> hook_saw;      // the addresses the hook was asked about
};

void PrintTo(const DecisionCase& row, std::ostream* out) {
    *out << '"' << row.target << '"';
}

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
}

constexpr auto kLoad = PerformAs::load;
constexpr auto kDownload = PerformAs::download;
constexpr auto kFollow = NavigationDecision::follow;
constexpr auto kCancel = NavigationDecision::cancel;

const DecisionCase kCases[] = {
    // The hook decides every address it can read, and gets it parsed and serialised.
    {"HookAllows", kLoad, "https://trade.tallowick.com/markets", true, kFollow,
     {"https://trade.tallowick.com/markets"}},
    {"HookCancels", kLoad, "https://x.com/status/1", false, kCancel, {"https://x.com/status/1"}},
    {"HookGetsTheSerialisedAddress", kLoad, "HTTPS://X.COM:443?q=a b#f", false, kCancel,
     {"https://x.com/?q=a%20b#f"}},
    {"HostlessAddressesReachTheHook", kLoad, "about:blank", true, kFollow, {"about:blank"}},
    {"NoHookFollowsEverything", kLoad, "https://x.com/", std::nullopt, kFollow, {}},

    // Addresses the parser rejects are followed without asking. There is no base: a
    // relative address is one of them.
    {"UnparsableHost", kLoad, "https://exa mple.com/", false, kFollow, {}},
    {"UnclosedIpv6", kLoad, "http://[::1/", false, kFollow, {}},
    {"RelativeAddress", kLoad, "/markets", false, kFollow, {}},
    {"EmptyAddress", kLoad, "", false, kFollow, {}},

    // Downloads are cancelled before anything else, whatever the address and the hook.
    {"DownloadOfAnAllowedAddress", kDownload, "https://trade.tallowick.com/statement.csv", true,
     kCancel, {}},
    {"DownloadOfAnOutsideAddress", kDownload, "https://x.com/file", false, kCancel, {}},
    {"DownloadOfAnUnparsableAddress", kDownload, "https://exa mple.com/", true, kCancel, {}},
    {"DownloadWithoutHook", kDownload, "data:text/plain,hi", std::nullopt, kCancel, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecideNavigationAction, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecisionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tallowick::shell
