#include "linux_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "default_menu.h"
#include "menu_description.h"

namespace tallowick::shell {
namespace {

const MenuProductInfo kTallowick{
    .product_name = "Tallowick", .package_name = "Tallowick", .package_version = "0.1.0"};

TEST(LinuxMenu, LeavesOutHideOthersAndServicesWithoutDoubledSeparators) {
    const MenuBar bar = build_default_menu(kTallowick, "Tallowick").value();
    const std::vector<std::string> application = {
        "Tallowick >",    "Tallowick: About Tallowick | about",
        "Tallowick: ---", "Tallowick: Hide Tallowick | Command-H | hide:",
        "Tallowick: ---", "Tallowick: Quit Tallowick | Command-Q | terminate:",
    };
    const auto full = testing::describe(bar);
    const auto linux = testing::describe(linux_menu_bar(bar));
    EXPECT_EQ(std::vector(linux.begin(), linux.begin() + 6), application);
    // Every other submenu is shown as it is.
    EXPECT_EQ(std::vector(linux.begin() + 6, linux.end()),
              std::vector(full.begin() + 9, full.end()));
}

TEST(LinuxMenu, DropsSeparatorsLeftAtTheEdgesOrNextToEachOther) {
    const auto services = make_services_item("Services").value();
    const auto hide_others =
        make_standard_item("Hide Others", std::nullopt, MenuAction::hide_other_applications)
            .value();
    const auto quit = make_standard_item("Quit", std::nullopt, MenuAction::terminate).value();
    const MenuBar bar{
        "bar",
        {MenuItem{make_submenu("Only macOS", {services, make_separator(), hide_others}).value()},
         MenuItem{make_submenu("Edges", {make_separator(), services, quit, make_separator(),
                                         make_separator()})
                      .value()}}};
    EXPECT_EQ(testing::describe(linux_menu_bar(bar)),
              (std::vector<std::string>{"Only macOS >", "Edges >", "Edges: Quit |  | terminate:"}));
}

TEST(LinuxMenu, TreatsHideAsMinimiseAndEverythingElseAsItsOwnCommand) {
    const MenuBar bar = build_default_menu(kTallowick, "Tallowick").value();
    std::map<std::string, LinuxTreatment> by_label;
    for (const MenuItem& entry : bar.entries) {
        EXPECT_EQ(linux_treatment(entry), LinuxTreatment::same_command);
        for (const MenuItem& item : std::get<Submenu>(entry.kind).items) {
            std::visit(
                [&](const auto& kind) {
                    if constexpr (requires { kind.label; })
                        by_label[kind.label] = linux_treatment(item);
                },
                item.kind);
        }
    }
    EXPECT_EQ(by_label.at("Hide Tallowick"), LinuxTreatment::minimise_window);
    EXPECT_EQ(by_label.at("Hide Others"), LinuxTreatment::left_out);
    EXPECT_EQ(by_label.at("Services"), LinuxTreatment::left_out);
    for (const char* same : {"About Tallowick", "Quit Tallowick", "Close Window", "Undo",
                             "Toggle Full Screen", "Minimize", "Zoom"}) {
        EXPECT_EQ(by_label.at(same), LinuxTreatment::same_command) << same;
    }
}

}  // namespace
}  // namespace tallowick::shell
