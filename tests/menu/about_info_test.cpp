#include "about_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace tallowick::shell {
namespace {

using Options = std::vector<AboutPanelOption>;

TEST(AboutPanelOptions, NoInfoOpensThePanelWithoutOptions) {
    EXPECT_EQ(about_panel_options(std::nullopt), std::nullopt);
    // An info with every field absent still opens the panel "with options", just none.
    EXPECT_EQ(about_panel_options(AboutInfo{}), Options{});
}

TEST(AboutPanelOptions, PassesPresentFieldsInTheirFixedOrderAndNothingTheCannotShow) {
    AboutInfo info;
    info.credits = "credits";
    info.icon = AboutIcon{1, 1, {0, 0, 0, 255}};
    info.copyright = "(c)";
    info.short_version = "1";
    info.version = "0.1.0";
    info.name = "Tallowick";
    info.authors = std::vector<std::string>{"Someone"};
    info.comments = "comments";
    info.license = "licence";
    info.website = "https://127.0.0.1/";
    info.website_label = "site";
    EXPECT_EQ(
        about_panel_options(info),
        (Options{AboutPanelOption::name, AboutPanelOption::version, AboutPanelOption::short_version,
                 AboutPanelOption::copyright, AboutPanelOption::icon, AboutPanelOption::credits}));

    info.name.reset();
    info.icon.reset();
    EXPECT_EQ(about_panel_options(info),
              (Options{AboutPanelOption::version, AboutPanelOption::short_version,
                       AboutPanelOption::copyright, AboutPanelOption::credits}));
}

}  // namespace
}  // namespace tallowick::shell
