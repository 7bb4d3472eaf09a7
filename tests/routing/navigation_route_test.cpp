// The routing decision alone: where each navigation goes, with nothing started.

#include "navigation_route.h"

#include <gtest/gtest.h>

#include <string>

#include "url.h"

namespace tallowick {
namespace {

// The host every row of the table is judged against. Only an exact match counts as the trading
// host: the beta. row below is treated as outside.
constexpr std::string_view kShippedTradingHost = "trade.tallowick.com";

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct RouteCase {
    const char* name;
    const char* target;
    RouteAction action;
    const char* address;  // for the opener; "" unless cancel_and_open
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing row would be shown as
// the raw bytes of its pointers.
void PrintTo(const RouteCase& row, std::ostream* out) { *out << row.target; }

class RouteNavigation : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteNavigation, DecidesByHostThenScheme) {
    const RouteCase& row = GetParam();
    const auto target = url::parse(row.target);
    ASSERT_TRUE(target.has_value()) << row.target;

    // The expected value carries the address as well, so follow and cancel rows also expect it to
    // be empty. For OutsideSerialised the parser has lowered the case of scheme and host, dropped
    // the default port 443 and turned the blank into %20, and the opener is to get that form, not
    // the typed one.
    EXPECT_EQ(route_navigation(*target, kShippedTradingHost),
              (NavigationRoute{row.action, row.address}));
}

constexpr auto kFollow = RouteAction::follow;
constexpr auto kCancel = RouteAction::cancel;
constexpr auto kOpen = RouteAction::cancel_and_open;

// clang-format off
const RouteCase kRouteCases[] = {
    // Outside web addresses go to the opener, serialised.
    {"OutsideHttps", "https://x.com/", kOpen, "https://x.com/"},
    {"OutsideHttp", "http://x.com/", kOpen, "http://x.com/"},
    {"OutsideSerialised", "HTTPS://Docs.Pursa.io:443/a b?q#f", kOpen, "https://docs.pursa.io/a%20b?q#f"},
    {"OutsideWithCredentials", "https://u:p@x.com/", kOpen, "https://u:p@x.com/"},
    {"SubdomainOfTradingHost", "https://beta.trade.tallowick.com/", kOpen,
     "https://beta.trade.tallowick.com/"},

    // Outside hosts under any other scheme go nowhere.
    {"FileShare", "file://x.com/etc/passwd", kCancel, ""},
    {"Ftp", "ftp://x.com/", kCancel, ""},
    {"Smb", "smb://x.com/s", kCancel, ""},
    {"CustomScheme", "foo://x.com/", kCancel, ""},
    {"JavascriptWithHost", "javascript://x.com/%0aalert(1)", kCancel, ""},
    {"WebSocket", "ws://x.com/", kCancel, ""},
    {"SecureWebSocket", "wss://arbiscan.io/", kCancel, ""},
    {"SchemeThatOnlyStartsWithHttp", "https-x://x.com/", kCancel, ""},
    {"HttpPlusScheme", "http+unix://x.com/", kCancel, ""},

    // Everything that is not outside loads in the window, whatever its scheme.
    {"TradingOrigin", "https://trade.tallowick.com/", kFollow, ""},
    {"OtherSite", "https://example.org/", kFollow, ""},
    {"LocalFile", "file:///etc/passwd", kFollow, ""},
    {"CustomSchemeOnTradingHost", "foo://trade.tallowick.com/", kFollow, ""},
    {"FtpOnOtherSite", "ftp://example.org/", kFollow, ""},
    {"Javascript", "javascript:alert(1)", kFollow, ""},
    {"AboutBlank", "about:blank", kFollow, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RouteNavigation, testing::ValuesIn(kRouteCases),
                         [](const testing::TestParamInfo<RouteCase>& info) {
                             return std::string(info.param.name);
                         });

// Routes one URL twice with different hosts. Against "localhost" the address is an outside one and
// goes to the opener; against its own host it loads in the window. A host fixed inside the routing
// code would fail one of the two.
TEST(RouteNavigationTradingHost, UsesTheGivenTradingHost) {
    const auto target = url::parse("https://trade.tallowick.com/");
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(route_navigation(*target, "localhost").action, kOpen);
    EXPECT_EQ(route_navigation(*target, "trade.tallowick.com").action, kFollow);
}

}  // namespace
}  // namespace tallowick
