#include "request_origin.h"

#include <gtest/gtest.h>

#include <string_view>

#include "test_urls.h"

namespace tallowick {
namespace {

using testing::kFrontEnd;
using testing::parse_url;
using Kind = RequestOrigin::Kind;

struct OriginCase {
    std::string_view front_end;
    std::string_view request_url;
    Kind expected;
};

void expect_classified(const OriginCase& c, const ShellSchemes& schemes = {}) {
    const AccessContext context{parse_url(c.front_end), schemes};
    const RequestOrigin origin = classify_request_origin(parse_url(c.request_url), context);
    EXPECT_EQ(origin.kind, c.expected) << c.request_url << " against " << c.front_end;
    if (origin.kind == Kind::remote) {
        ASSERT_TRUE(origin.url.has_value());
        EXPECT_EQ(origin.url->href(), parse_url(c.request_url).href());
    } else {
        EXPECT_FALSE(origin.url.has_value());
    }
}

TEST(ClassifyRequestOrigin, PagesOfTheFrontEndOriginAreLocalWhateverThePath) {
    const OriginCase cases[] = {
        {kFrontEnd, "https://trade.tallowick.com/", Kind::local},
        {kFrontEnd, "https://trade.tallowick.com", Kind::local},
        {kFrontEnd, "https://trade.tallowick.com/deep/page.html?q=1#top", Kind::local},
        {kFrontEnd, "https://trade.tallowick.com:443/x", Kind::local},  // default port
        {kFrontEnd, "https://TRADE.Tallowick.COM/", Kind::local},       // hosts compare parsed
        {kFrontEnd, "https://user:pass@trade.tallowick.com/", Kind::local},
        {"https://trade.tallowick.com:443/", "https://trade.tallowick.com/", Kind::local},
        {"https://localhost:8443/", "https://localhost:8443/app", Kind::local},
    };
    for (const auto& c : cases) expect_classified(c);
}

TEST(ClassifyRequestOrigin, OtherSchemesHostsAndPortsAreRemote) {
    const OriginCase cases[] = {
        {kFrontEnd, "http://trade.tallowick.com/", Kind::remote},
        {kFrontEnd, "wss://trade.tallowick.com/", Kind::remote},
        {kFrontEnd, "https://www.trade.tallowick.com/", Kind::remote},  // sub-domain
        {kFrontEnd, "https://tallowick.com/", Kind::remote},            // parent domain
        {kFrontEnd, "https://trade.tallowick.com.example.org/", Kind::remote},
        {kFrontEnd, "https://example.org/https://trade.tallowick.com/", Kind::remote},
        {kFrontEnd, "https://trade.tallowick.com:8443/", Kind::remote},
        {kFrontEnd, "https://localhost/", Kind::remote},
        {kFrontEnd, "blob:https://trade.tallowick.com/0b8a6c2e", Kind::remote},
        {kFrontEnd, "about:blank", Kind::remote},
        {kFrontEnd, "data:text/html,<p>x</p>", Kind::remote},
        {kFrontEnd, "file:///etc/passwd", Kind::remote},
        {"https://localhost:8443/", "https://localhost/", Kind::remote},
        {"https://localhost:8443/", "https://127.0.0.1:8443/", Kind::remote},
        // A front end with an opaque path cannot serve as a base URL.
        {"data:text/html,app", "data:text/html,app", Kind::remote},
    };
    for (const auto& c : cases) expect_classified(c);
}

TEST(ClassifyRequestOrigin, TheShellsOwnSchemesAreLocal) {
    const OriginCase cases[] = {
        {kFrontEnd, "tallowick://localhost/index.html", Kind::local},
        {kFrontEnd, "tallowick://localhost", Kind::local},
        {kFrontEnd, "tallowick://elsewhere/", Kind::local},  // a registered scheme
        {kFrontEnd, "tallowick-bridge://localhost/plugin%3Awindow%7Ctitle", Kind::local},
        {kFrontEnd, "ipc://localhost/", Kind::remote},  // not a scheme this shell registers
        {kFrontEnd, "tallowick-bridgex://localhost/", Kind::remote},
    };
    for (const auto& c : cases) expect_classified(c);
}

TEST(ClassifyRequestOrigin, SchemeNamesAreData) {
    const ShellSchemes schemes{.built_in_content_scheme = "app",
                               .built_in_content_host = "bundle",
                               .registered = {"bridge"}};
    const OriginCase cases[] = {
        {kFrontEnd, "app://bundle/index.html", Kind::local},
        {kFrontEnd, "app://elsewhere/", Kind::remote},  // not registered in this context
        {kFrontEnd, "bridge://localhost/", Kind::local},
        {kFrontEnd, "tallowick://localhost/", Kind::remote},
        {kFrontEnd, "ipc://localhost/", Kind::remote},
    };
    for (const auto& c : cases) expect_classified(c, schemes);
}

TEST(ClassifyRequestOrigin, WithoutAFrontEndOnlyTheShellsSchemesAreLocal) {
    const AccessContext context{};
    EXPECT_EQ(classify_request_origin(parse_url(kFrontEnd), context).kind, Kind::remote);
    EXPECT_EQ(classify_request_origin(parse_url("tallowick://localhost/"), context).kind,
              Kind::local);
}

}  // namespace
}  // namespace tallowick
