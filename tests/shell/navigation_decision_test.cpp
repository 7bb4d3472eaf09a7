#include "navigation_decision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tallowick::shell {
namespace {

TEST(DecideNavigation, AsksTheHookWithTheParsedAddress) {
    struct Case {
        const char* target;       // as the web engine gives it
        bool answer;              // the hook's
        const char* hook_sees;    // the parser's serialisation
        NavigationDecision expected;
    };
    const Case cases[] = {
        {"https://trade.tallowick.com/", true, "https://trade.tallowick.com/",
         NavigationDecision::follow},
        {"https://docs.pursa.io/guide", false, "https://docs.pursa.io/guide",
         NavigationDecision::cancel},
        {"HTTPS://X.COM:443/a/../b?q#f", false, "https://x.com/b?q#f", NavigationDecision::cancel},
        {"about:blank", true, "about:blank", NavigationDecision::follow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::optional<std::string> seen;
        NavigationHook hook = [&](const url::Url& address) {
            seen = std::string(address.href());
            return c.answer;
        };
        EXPECT_EQ(decide_navigation(hook, c.target), c.expected);
        EXPECT_EQ(seen, c.hook_sees);
    }
}

// What the hook cannot read is followed without asking it; the engine shows its own
// error for such an address.
TEST(DecideNavigation, FollowsWhatDoesNotParseOrHasNoHook) {
    int asked = 0;
    NavigationHook refuse_all = [&](const url::Url&) {
        ++asked;
        return false;
    };
    for (const char* target : {"", "https://[::1", "http://exa mple.com/", "not a url"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(decide_navigation(refuse_all, target), NavigationDecision::follow);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(decide_navigation(NavigationHook{}, "https://x.com/"), NavigationDecision::follow);
}

}  // namespace
}  // namespace tallowick::shell
