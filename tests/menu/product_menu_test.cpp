#include "product_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowick::shell {
namespace {

// The shipped record gives the application submenu its title and the About panel exactly
// a name and a version: it has no copyright and no publisher.
TEST(ProductMenu, ShippedConfigurationGivesTitleNameAndVersionOnly) {
    const auto config = build_product_config();
    ASSERT_TRUE(config.has_value()) << config.error().message;

    const auto bar = build_default_menu(*config, "Tallowick");
    ASSERT_TRUE(bar.has_value()) << bar.error().message;
    const auto& application = std::get<Submenu>(bar->entries.at(0).kind);
    EXPECT_EQ(application.title, "Tallowick");

    AboutInfo expected;
    expected.name = "Tallowick";
    expected.version = "0.1.0";
    const auto& about = std::get<AboutItem>(application.items.at(0).kind);
    EXPECT_EQ(about.about, expected);
}

TEST(ProductMenu, BundleCopyrightAndPublisherReachTheAboutPanel) {
    auto config = build_product_config();
    ASSERT_TRUE(config.has_value()) << config.error().message;
    config->bundle.copyright = "Copyright Example";
    config->bundle.publisher = "Example Ltd";
    config->package.version = SemanticVersion::parse("1.2.3-rc.1+build.5").value();

    const MenuProductInfo product = menu_product_info(*config);
    EXPECT_EQ(product.package_version, "1.2.3-rc.1+build.5");
    const auto info = make_about_info(product);
    ASSERT_TRUE(info.has_value()) << info.error().message;
    EXPECT_EQ(info->copyright, "Copyright Example");
    EXPECT_EQ(info->authors, std::vector<std::string>{"Example Ltd"});
}

}  // namespace
}  // namespace tallowick::shell
