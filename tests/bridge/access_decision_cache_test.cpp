// The bridge's kept access decisions: whatever was asked before, each answer is the one
// the access rules give.
#include "access_decision_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "url.h"

namespace tallowick::shell::bridge {
namespace {

constexpr std::string_view kTrading = "https://trade.tallowick.com";

struct Ask {
    std::string key;
    std::string window;
    std::string webview;
    std::string origin;
};

// Allowed and refused asks, and pairs whose parts run together into the same text.
const std::vector<Ask>& asks() {
    static const std::vector<Ask> all = {
        {"plugin:app|version", "main", "main", std::string(kTrading)},
        {"plugin:app|version", "main", "main", "https://elsewhere.example"},
        {"plugin:app|version", "other", "main", std::string(kTrading)},
        {"plugin:app|version", "main", "main", "null"},
        {"plugin:window|set_title", "main", "main", std::string(kTrading)},
        {"save", "main", "main", std::string(kTrading)},
        {"plugin:app|versionm", "ain", "main", std::string(kTrading)},
        {"plugin:app|versio", "nmain", "main", std::string(kTrading)},
        {"plugin:app|version", "mainmain", "", std::string(kTrading)},
        {"plugin:app|version", "", "mainmain", std::string(kTrading)},
        {std::string("plugin:app|version\0main", 24), "", "main", std::string(kTrading)},
    };
    return all;
}

void expect_same(const BridgeAccess& kept, const BridgeAccess& fresh, const Ask& ask) {
    SCOPED_TRACE(ask.key + " / " + ask.window + " / " + ask.webview + " / " + ask.origin);
    ASSERT_EQ(kept.has_value(), fresh.has_value());
    if (fresh) {
        EXPECT_EQ(kept->group, fresh->group);
        EXPECT_EQ(kept->operation, fresh->operation);
        EXPECT_EQ(kept->matched_grants.size(), fresh->matched_grants.size());
    } else {
        EXPECT_EQ(kept.error().message, fresh.error().message);
        EXPECT_EQ(kept.error().kind, fresh.error().kind);
    }
}

class AccessDecisionCacheTest : public ::testing::Test {
protected:
    AccessRules rules = make_access_rules(url::parse(kTrading).value()).value();

    void expect_rules_answers(AccessDecisionCache& cache, int rounds) {
        for (int round = 0; round < rounds; ++round) {
            for (const Ask& ask : asks()) {
                expect_same(
                    cache.decide(ask.key, ask.window, ask.webview, ask.origin),
                    authorize_bridge_call(rules, ask.key, ask.window, ask.webview, ask.origin),
                    ask);
            }
        }
    }
};

TEST_F(AccessDecisionCacheTest, AnswersAsTheRulesDoFirstAndAfter) {
    AccessDecisionCache cache(rules);
    expect_rules_answers(cache, 3);
    EXPECT_EQ(cache.size(), asks().size());
    // The asks hold both an allowed and a refused answer, so a mix-up would show.
    EXPECT_TRUE(cache.decide("plugin:app|version", "main", "main", kTrading).has_value());
    EXPECT_FALSE(cache.decide("plugin:app|versionm", "ain", "main", kTrading).has_value());
}

TEST_F(AccessDecisionCacheTest, StaysWithinItsCapacity) {
    AccessDecisionCache cache(rules, 3);
    expect_rules_answers(cache, 2);
    EXPECT_LE(cache.size(), 3u);
}

TEST_F(AccessDecisionCacheTest, DoesNotKeepLongCommands) {
    AccessDecisionCache cache(rules);
    const std::string long_key = "plugin:app|" + std::string(4096, 'x');
    const BridgeAccess access = cache.decide(long_key, "main", "main", kTrading);
    ASSERT_FALSE(access.has_value());
    EXPECT_EQ(access.error().message, "Command " + long_key + " not allowed by ACL");
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace tallowick::shell::bridge
