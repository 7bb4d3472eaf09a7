// The access decision as the bridge asks for it: key, window and web view labels and
// the request's origin in, the matched grants or the page's refusal text out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "access_rules.h"
#include "bridge_access.h"
#include "command_key.h"
#include "test_urls.h"

namespace tallowick {
namespace {

using namespace std::string_view_literals;
using testing::kFrontEnd;
using testing::parse_url;

struct CallCase {
    std::string_view name;
    std::string_view key;
    std::string_view window;
    std::string_view webview;
    std::string_view origin;
    std::string_view refusal;  // empty: allowed
};

void expect_decision(const AccessRules& rules, const CallCase& c) {
    SCOPED_TRACE(c.name);
    const BridgeAccess access = authorize_bridge_call(rules, c.key, c.window, c.webview, c.origin);
    if (c.refusal.empty()) {
        ASSERT_TRUE(access.has_value()) << access.error().message;
    } else {
        ASSERT_FALSE(access.has_value());
        EXPECT_EQ(access.error().message, c.refusal);
    }
}

class ShippedRules : public ::testing::Test {
protected:
    AccessRules rules = make_access_rules(parse_url(kFrontEnd)).value();
};

TEST_F(ShippedRules, DecideByOriginKeyAndWindowLabel) {
    constexpr std::string_view kTitleRefused = "Command plugin:window|title not allowed by ACL";
    const CallCase cases[] = {
        {"front-end root", "plugin:window|title", "main", "main", "https://trade.tallowick.com/",
         ""},
        {"front-end origin text", "plugin:window|title", "main", "main",
         "https://trade.tallowick.com", ""},
        {"any path", "plugin:window|title", "main", "main",
         "https://trade.tallowick.com/markets/eth?tab=1#book", ""},
        {"default port written", "plugin:window|title", "main", "main",
         "https://trade.tallowick.com:443/", ""},
        {"not granted", "plugin:window|set_title", "main", "main", "https://trade.tallowick.com/",
         "Command plugin:window|set_title not allowed by ACL"},
        {"http", "plugin:window|title", "main", "main", "http://trade.tallowick.com/",
         kTitleRefused},
        {"sub-domain", "plugin:window|title", "main", "main", "https://api.trade.tallowick.com/",
         kTitleRefused},
        {"another host the window may show", "plugin:window|title", "main", "main",
         "https://example.org/", kTitleRefused},
        {"other port", "plugin:window|title", "main", "main", "https://trade.tallowick.com:8443/",
         kTitleRefused},
        {"opaque origin", "plugin:window|title", "main", "main", "null", kTitleRefused},
        {"empty origin", "plugin:window|title", "main", "main", "", kTitleRefused},
        {"other window", "plugin:window|title", "other", "main", "https://trade.tallowick.com/",
         kTitleRefused},
        {"window label case", "plugin:window|title", "Main", "main", "https://trade.tallowick.com/",
         kTitleRefused},
        {"web view label does not matter", "plugin:window|title", "main", "other",
         "https://trade.tallowick.com/", ""},
        {"shell's built-in content", "plugin:app|name", "main", "main", "tallowick://localhost/",
         ""},
        {"shell's call scheme", "plugin:app|name", "main", "main", "tallowick-bridge://localhost",
         ""},
    };
    for (const auto& c : cases) expect_decision(rules, c);
}

// Keys are compared as exact byte strings; a "plugin:" key without "|" has an empty
// operation and no grant.
TEST_F(ShippedRules, RefuseKeysThatAreNotExactlyGranted) {
    const std::string_view keys[] = {
        "plugin:window",           "plugin:window|",      "plugin:",
        "plugin:window|title|x",   "plugin:window|Title", "plugin:window|title ",
        "plugin:window|title\0"sv, "plugin:Window|title", "plugin:core|default",
        "plugin:|title",
    };
    for (const auto key : keys) {
        const BridgeAccess access =
            authorize_bridge_call(rules, key, "main", "main", "https://trade.tallowick.com/");
        ASSERT_FALSE(access.has_value()) << key;
        EXPECT_EQ(access.error().kind, BridgeRefusalKind::not_allowed_by_acl);
        EXPECT_EQ(access.error().message, "Command " + std::string(key) + " not allowed by ACL");
    }
}

const std::string_view kEveryKindOfOrigin[] = {
    "https://trade.tallowick.com/",
    "tallowick://localhost/",
    "tallowick-bridge://localhost/",
    "https://example.org/",
    "null",
};

TEST_F(ShippedRules, RefuseAnUnknownGroupForEveryOrigin) {
    for (const auto origin : kEveryKindOfOrigin) {
        expect_decision(rules, {origin, "plugin:unknown|anything", "main", "main", origin,
                                "Command plugin:unknown|anything not allowed by ACL"});
    }
}

TEST_F(ShippedRules, AnswerKeysWithoutThePrefixNotFoundWithoutACheck) {
    for (const auto origin : kEveryKindOfOrigin) {
        for (const auto key : {"save"sv, "PLUGIN:window|title"sv, "plugin"sv, ""sv}) {
            SCOPED_TRACE(origin);
            const BridgeAccess access = authorize_bridge_call(rules, key, "other", "other", origin);
            ASSERT_FALSE(access.has_value());
            EXPECT_EQ(access.error().kind, BridgeRefusalKind::command_not_found);
            EXPECT_EQ(access.error().message, "Command " + std::string(key) + " not found");
        }
    }
}

TEST_F(ShippedRules, LetTheChannelFetchPassUnchecked) {
    for (const auto origin : kEveryKindOfOrigin) {
        const BridgeAccess access =
            authorize_bridge_call(rules, kChannelFetchKey, "x", "y", origin);
        ASSERT_TRUE(access.has_value()) << origin;
        EXPECT_EQ(access->group, "data_channel");
        EXPECT_EQ(access->operation, "fetch");
        EXPECT_TRUE(access->matched_grants.empty());
    }
}

TEST_F(ShippedRules, HandOnGroupOperationAndTheMatchedGrant) {
    const BridgeAccess access =
        authorize_bridge_call(rules, "plugin:window|inner_size", "main", "main",
                              parse_url("https://trade.tallowick.com/a"));
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->group, "window");
    EXPECT_EQ(access->operation, "inner_size");
    ASSERT_EQ(access->matched_grants.size(), 1u);
    EXPECT_EQ(access->matched_grants[0], rules.tables().grants.at("plugin:window|inner_size")[0]);
}

// The configuration is moved into the shell; the rules must decide the same afterwards,
// from any thread.
TEST_F(ShippedRules, DecideTheSameAfterAMoveAndFromSeveralThreads) {
    AccessRules moved = std::move(rules);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&moved, &wrong, t] {
            for (int i = 0; i < 500; ++i) {
                wrong[t] += !authorize_bridge_call(moved, "plugin:window|title", "main", "main",
                                                   "https://trade.tallowick.com/")
                                 .has_value();
                wrong[t] += authorize_bridge_call(moved, "plugin:window|set_title", "main", "main",
                                                  "https://trade.tallowick.com/")
                                .has_value();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(RefusalTexts, QuoteTheWholeKeyOrOnlyTheOperation) {
    EXPECT_EQ(not_allowed_by_acl_text("plugin:window|set_title"),
              "Command plugin:window|set_title not allowed by ACL");
    EXPECT_EQ(application_command_not_found_text("save"), "Command save not found");
    EXPECT_EQ(operation_not_found_text("set_title"), "Command set_title not found");
}

TEST(SplitPluginKey, SplitsAfterThePrefixAtTheFirstBar) {
    struct Case {
        std::string_view key;
        bool plugin;
        std::string_view group, operation;
    };
    const Case cases[] = {
        {"plugin:window|title", true, "window", "title"},
        {"plugin:window|a|b", true, "window", "a|b"},
        {"plugin:window", true, "window", ""},
        {"plugin:", true, "", ""},
        {"plugin:|", true, "", ""},
        {"plugin", false, "", ""},
        {"save", false, "", ""},
        {"Plugin:window|title", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto split = split_plugin_key(c.key);
        ASSERT_EQ(split.has_value(), c.plugin) << c.key;
        if (!split) continue;
        EXPECT_EQ(split->group, c.group) << c.key;
        EXPECT_EQ(split->operation, c.operation) << c.key;
    }
}

// Grants for remote pages, and denials, which the shipped table does not have.
class RemoteAndDenialRules : public ::testing::Test {
protected:
    static AccessRules make() {
        const Capability capabilities[] = {
            main_window_capability(),
            {.identifier = "partner",
             .remote_urls = {"https://partner.example/app/*"},
             .window_labels = {"main"},
             .webview_labels = {},
             .permissions = {"window:allow-set-title", "window:allow-theme", "app:allow-name"}},
            {.identifier = "labels",
             .remote_urls = {"https://labels.example/*"},
             .window_labels = {"tool-?"},
             .webview_labels = {"panel-*"},
             .permissions = {"window:allow-center"}},
            {.identifier = "no-theme-for-partner",
             .remote_urls = {"https://partner.example/*"},
             .window_labels = {"nobody"},  // denials test the origin only
             .webview_labels = {},
             .permissions = {"window:deny-theme"}},
            {.identifier = "no-name-locally",
             .remote_urls = {},
             .window_labels = {"main"},
             .webview_labels = {},
             .permissions = {"app:deny-name"}},
        };
        // An error throws here, which fails the test.
        return build_access_rules(parse_url(kFrontEnd), capabilities).value();
    }
    AccessRules rules = make();
};

TEST_F(RemoteAndDenialRules, MatchRemoteGrantsByUrlPatternAndLabels) {
    ASSERT_EQ(rules.tables().denials.size(), 2u);
    constexpr std::string_view kSetTitleRefused =
        "Command plugin:window|set_title not allowed by ACL";
    const CallCase cases[] = {
        {"pattern matches", "plugin:window|set_title", "main", "main",
         "https://partner.example/app/trade", ""},
        {"pattern path differs", "plugin:window|set_title", "main", "main",
         "https://partner.example/other", kSetTitleRefused},
        {"pattern scheme differs", "plugin:window|set_title", "main", "main",
         "http://partner.example/app/trade", kSetTitleRefused},
        {"local page, remote grant", "plugin:window|set_title", "main", "main",
         "https://trade.tallowick.com/app/trade", kSetTitleRefused},
        {"remote page, local grant", "plugin:window|title", "main", "main",
         "https://partner.example/app/trade", "Command plugin:window|title not allowed by ACL"},
        {"web view glob", "plugin:window|center", "other", "panel-left", "https://labels.example/x",
         ""},
        {"window glob", "plugin:window|center", "tool-1", "other", "https://labels.example/x", ""},
        {"neither glob", "plugin:window|center", "tool-12", "panel", "https://labels.example/x",
         "Command plugin:window|center not allowed by ACL"},
    };
    for (const auto& c : cases) expect_decision(rules, c);
}

TEST_F(RemoteAndDenialRules, DenialsRefuseRequestsOfTheirOriginKindOnly) {
    const CallCase cases[] = {
        // Every key below is granted to both the local and the partner's pages.
        // A remote denial refuses matching remote pages whatever its labels...
        {"remote denial, matching page", "plugin:window|theme", "main", "main",
         "https://partner.example/app/x", "Command plugin:window|theme not allowed by ACL"},
        // ...and leaves the local grant alone.
        {"remote denial, local page", "plugin:window|theme", "main", "main",
         "https://trade.tallowick.com/", ""},
        // A local denial refuses local pages...
        {"local denial, local page", "plugin:app|name", "main", "main",
         "https://trade.tallowick.com/", "Command plugin:app|name not allowed by ACL"},
        // ...and leaves remote grants alone.
        {"local denial, remote page", "plugin:app|name", "main", "main",
         "https://partner.example/app/x", ""},
    };
    for (const auto& c : cases) expect_decision(rules, c);
}

// A remote rule whose URL pattern gives up before it can decide refuses the request:
// the page gets the usual text, the refusal says why. The backreference in these
// patterns keeps their matcher from memoising, so (?:a|a)* on 40 "a"s gives up.
class PatternsThatGiveUp : public ::testing::Test {
protected:
    static AccessRules make() {
        const Capability capabilities[] = {
            {.identifier = "slow-grant",
             .remote_urls = {"https://slow.example/:x((?:a|a)*\\1b)"},
             .window_labels = {"main"},
             .webview_labels = {},
             .permissions = {"window:allow-title"}},
            {.identifier = "partner",
             .remote_urls = {"https://partner.example/*"},
             .window_labels = {"main"},
             .webview_labels = {},
             .permissions = {"window:allow-theme"}},
            {.identifier = "slow-denial",
             .remote_urls = {"https://partner.example/:x((?:a|a)*\\1b)"},
             .window_labels = {"nobody"},
             .webview_labels = {},
             .permissions = {"window:deny-theme"}},
        };
        return build_access_rules(parse_url(kFrontEnd), capabilities).value();
    }
    AccessRules rules = make();
};

TEST_F(PatternsThatGiveUp, RefuseAndSayWhy) {
    const std::string many_a(40, 'a');
    struct Case {
        std::string_view name;
        std::string_view key;
        std::string origin;
        std::optional<AccessRefusal> refusal;  // nullopt: allowed
        std::string_view diagnostic_part;
    };
    const Case cases[] = {
        {"grant decides a match", "plugin:window|title", "https://slow.example/aab", std::nullopt,
         ""},
        {"grant decides no match", "plugin:window|title", "https://slow.example/aac",
         AccessRefusal::no_matching_grant, "no rule for plugin:window|title matches"},
        {"grant gives up", "plugin:window|title", "https://slow.example/" + many_a,
         AccessRefusal::pattern_gave_up,
         "the URL pattern \"https://slow.example/:x((?:a|a)*\\1b)\" of a remote rule for "
         "plugin:window|title could not decide: the pathname's regular expression gave up "
         "after "},
        {"denial decides no match", "plugin:window|theme", "https://partner.example/aac",
         std::nullopt, ""},
        {"denial decides a match", "plugin:window|theme", "https://partner.example/aab",
         AccessRefusal::denied, "a denial matches"},
        // The grant would match, but the denial cannot be ruled out.
        {"denial gives up", "plugin:window|theme", "https://partner.example/" + many_a,
         AccessRefusal::pattern_gave_up,
         "of a remote rule for plugin:window|theme could not decide"},
        // Labels are tested first: a grant for other windows never runs its pattern.
        {"other window", "plugin:window|title", "https://slow.example/" + many_a,
         AccessRefusal::no_matching_grant, "no rule for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view window = c.name == "other window" ? "other" : "main";
        const BridgeAccess access = authorize_bridge_call(rules, c.key, window, "main", c.origin);
        if (!c.refusal) {
            EXPECT_TRUE(access.has_value()) << access.error().diagnostic;
            continue;
        }
        ASSERT_FALSE(access.has_value());
        EXPECT_EQ(access.error().kind, BridgeRefusalKind::not_allowed_by_acl);
        EXPECT_EQ(access.error().message, "Command " + std::string(c.key) + " not allowed by ACL");
        EXPECT_EQ(access.error().access_refusal, c.refusal);
        EXPECT_NE(access.error().diagnostic.find(c.diagnostic_part), std::string::npos)
            << access.error().diagnostic;
    }
}

}  // namespace
}  // namespace tallowick
