#include "product_config.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "trading_origin.h"
#include "url.h"

namespace tallowick {
namespace {

static_assert(std::is_move_constructible_v<ProductConfig>);
static_assert(std::is_move_assignable_v<ProductConfig>);

ProductConfig shipped() {
    auto config = build_product_config();
    if (!config) ADD_FAILURE() << config.error().message;
    return std::move(config).value();
}

TEST(TradingOrigin, ShippedValueIsAnHttpsOriginWithItsTwoForms) {
    EXPECT_EQ(TradingOrigin, "https://trade.tallowick.com");
    EXPECT_EQ(TradingOrigin.size(), 27u);
    EXPECT_EQ(TradingOriginWithSlash, "https://trade.tallowick.com/");
    EXPECT_EQ(TradingOriginWithSlash.size(), 28u);
    EXPECT_EQ(TradingHost, "trade.tallowick.com");
    EXPECT_EQ(TradingHost.size(), 19u);
    // Already in the parser's normal form: serialising the parsed origin gives it back.
    const auto parsed = url::parse(TradingOrigin);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->href(), TradingOriginWithSlash);
}

TEST(TradingOrigin, BothFormsParseToTheSameUrlWithTheTradingHost) {
    const auto bare = url::parse(TradingOrigin);
    const auto with_slash = url::parse(TradingOriginWithSlash);
    ASSERT_TRUE(bare.has_value()) << bare.error().message;
    ASSERT_TRUE(with_slash.has_value()) << with_slash.error().message;
    EXPECT_EQ(*bare, *with_slash);
    // The host derived when the build was configured is the one the parser gives.
    EXPECT_EQ(bare->hostname(), TradingHost);
    // An origin: nothing beyond scheme, host and port.
    EXPECT_EQ(bare->scheme(), "https");
    EXPECT_EQ(bare->host_kind(), url::HostKind::domain);
    EXPECT_EQ(bare->username(), "");
    EXPECT_EQ(bare->password(), "");
    EXPECT_EQ(bare->pathname(), "/");
    EXPECT_FALSE(bare->has_query());
    EXPECT_FALSE(bare->has_fragment());
    EXPECT_EQ(bare->origin() + "/", bare->href());
}

TEST(ProductConfig, ShippedIdentityAndPackage) {
    const ProductConfig config = shipped();
    EXPECT_EQ(config.product_name, "Tallowick");
    EXPECT_EQ(config.version, "0.1.0");
    EXPECT_EQ(config.identifier, "com.tallowick.desktop");
    EXPECT_EQ(config.identifier.size(), 21u);

    EXPECT_EQ(config.package.name, "Tallowick");
    EXPECT_EQ(config.package.version, (SemanticVersion{0, 1, 0, "", ""}));
    EXPECT_EQ(to_string(config.package.version), "0.1.0");
    EXPECT_EQ(config.package.authors, "Tallowick");
    EXPECT_EQ(config.package.description, "Tallowick Desktop");
    EXPECT_EQ(config.package.executable_name, "tallowick");
}

TEST(ProductConfig, FrontEndAddressIsTheTradingOrigin) {
    const ProductConfig config = shipped();
    const auto origin = url::parse(TradingOrigin);
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(config.front_end_address, *origin);
    EXPECT_EQ(config.front_end_address.href(), TradingOriginWithSlash);
}

TEST(ProductConfig, AccessRulesCountTradingPagesAsTheApplicationsOwn) {
    const ProductConfig config = shipped();
    const auto& front_end = config.access_rules.context().front_end_address;
    ASSERT_TRUE(front_end.has_value());
    EXPECT_EQ(*front_end, config.front_end_address);

    const auto trading_page = url::parse(std::string(TradingOrigin) + "/markets?pair=1#top");
    const auto other_page = url::parse("https://sub." + std::string(TradingHost) + "/");
    ASSERT_TRUE(trading_page.has_value());
    ASSERT_TRUE(other_page.has_value());
    EXPECT_TRUE(classify_request_origin(config.access_rules, *trading_page).is_local());
    EXPECT_FALSE(classify_request_origin(config.access_rules, *other_page).is_local());
}

TEST(ProductConfig, TheShellMakesNoWindowByItself) { EXPECT_TRUE(shipped().windows.empty()); }

TEST(ProductConfig, BundleListsTheIconsInOrderAndNothingElse) {
    const BundleSettings bundle = shipped().bundle;
    EXPECT_EQ(bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                      "icons/128x128@2x.png", "icons/icon.icns",
                                                      "icons/icon.ico"}));
    // The About panel reads these two: no copyright and no author line.
    EXPECT_FALSE(bundle.copyright.has_value());
    EXPECT_FALSE(bundle.publisher.has_value());
    EXPECT_FALSE(bundle.category.has_value());
}

TEST(ProductConfig, AssetTableFindsNothingWhateverThePath) {
    const AssetTable assets = shipped().assets;
    EXPECT_TRUE(assets.files.empty());
    EXPECT_TRUE(assets.csp_hashes.empty());
    EXPECT_TRUE(assets.page_csp_hashes.empty());
    for (std::string_view path : {"", "/", "/index.html", "index.html", "/../etc/passwd"}) {
        EXPECT_FALSE(assets.get(path).has_value()) << path;
    }
}

TEST(ProductConfig, MovingKeepsTheAddresses) {
    ProductConfig original = shipped();
    const ProductConfig moved = std::move(original);
    EXPECT_EQ(moved.front_end_address.href(), TradingOriginWithSlash);
    EXPECT_EQ(moved.front_end_address.hostname(), TradingHost);
    EXPECT_EQ(moved.package.name, "Tallowick");
}

struct FailureCase {
    std::string_view name;
    ConfigTexts texts;
    std::vector<std::string_view> message_parts;  // what failed, and the parser's reason
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ProductConfigFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ProductConfigFailure, NamesTheValueThatDidNotParse) {
    const FailureCase& c = GetParam();
    const auto config = build_product_config_from(c.texts);
    ASSERT_FALSE(config.has_value());
    for (std::string_view part : c.message_parts) {
        EXPECT_NE(config.error().message.find(part), std::string::npos)
            << "\"" << part << "\" missing from: " << config.error().message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadTexts, ProductConfigFailure,
    testing::Values(
        FailureCase{"VersionWithLeadingZero",
                    {.version = "0.01.0"},
                    {"version \"0.01.0\"", "semantic version", "has a leading zero"}},
        FailureCase{
            "VersionWithTwoParts", {.version = "1.0"}, {"version \"1.0\"", "MAJOR.MINOR.PATCH"}},
        FailureCase{"EmptyVersion", {.version = ""}, {"version \"\"", "empty"}},
        FailureCase{"AddressWithoutScheme",
                    {.front_end_address = "trade.tallowick.com/"},
                    {"address \"trade.tallowick.com/\"", "as a URL: "}},
        FailureCase{"AddressWithBadPort",
                    {.front_end_address = "https://trade.tallowick.com:99999/"},
                    {"address \"https://trade.tallowick.com:99999/\"", "as a URL: "}},
        FailureCase{"AddressWithForbiddenHostCodePoint",
                    {.front_end_address = "https://trade tallowick.com/"},
                    {"address \"https://trade tallowick.com/\""}},
        // The address is parsed before the version, so that is the error reported.
        FailureCase{"AddressAndVersionBothBad",
                    {.version = "x", .front_end_address = "https://[::1/"},
                    {"front-end address"}},
        // Access rules that do not resolve fail the build of the record like any
        // other configuration error, rather than leaving the rules empty.
        FailureCase{
            "CapabilityWithUnknownPermission",
            {.capabilities = std::vector<Capability>{{.identifier = "main",
                                                      .remote_urls = {},
                                                      .window_labels = {"main"},
                                                      .webview_labels = {},
                                                      .permissions = {"core:no-such-set"}}}},
            {"cannot build the access rules", "capability \"main\"",
             "unknown permission \"core:no-such-set\""}},
        FailureCase{
            "CapabilityWithBadUrlPattern",
            {.capabilities =
                 std::vector<Capability>{{.identifier = "partner",
                                          .remote_urls = {"https://partner.example/:id(\\m)"},
                                          .window_labels = {"main"},
                                          .webview_labels = {},
                                          .permissions = {"core:default"}}}},
            {"cannot build the access rules", "capability \"partner\"",
             "https://partner.example/:id(\\m)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProductConfig, OtherTextsAreCarriedThrough) {
    const auto config = build_product_config_from({.product_name = "Other",
                                                   .version = "2.3.4-rc.1+b7",
                                                   .identifier = "org.example.x",
                                                   .front_end_address = "https://LOCALHOST:8443"});
    ASSERT_TRUE(config.has_value()) << config.error().message;
    EXPECT_EQ(config->product_name, "Other");
    EXPECT_EQ(config->package.name, "Other");
    EXPECT_EQ(config->version, "2.3.4-rc.1+b7");
    EXPECT_EQ(config->package.version, (SemanticVersion{2, 3, 4, "rc.1", "b7"}));
    EXPECT_EQ(config->identifier, "org.example.x");
    EXPECT_EQ(config->front_end_address.href(), "https://localhost:8443/");
}

}  // namespace
}  // namespace tallowick
