// The grant table the program ships: exactly the default set of each operation group,
// for the application's own pages in the window labelled "main".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "access_rules.h"
#include "test_urls.h"

namespace tallowick {
namespace {

struct GroupGrants {
    std::string_view group;
    std::vector<std::string_view> operations;
};

// Written out independently of the operation table, so that a wrong flag there shows.
// clang-format off
const GroupGrants kExpectedGrants[] = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "version", "shell_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
              "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
              "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
              "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
              "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title",
              "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                 "webview_size"}},
    {"window", {"available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
                "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                "is_resizable", "is_visible", "monitor_from_point", "outer_position",
                "outer_size", "primary_monitor", "scale_factor", "theme", "title"}},
};
// clang-format on

std::vector<std::string> expected_keys() {
    std::vector<std::string> keys;
    for (const auto& [group, operations] : kExpectedGrants) {
        for (const auto operation : operations) {
            keys.push_back("plugin:" + std::string(group) + "|" + std::string(operation));
        }
    }
    std::ranges::sort(keys);
    return keys;
}

class ShippedGrantTable : public ::testing::Test {
protected:
    AccessRules rules = make_access_rules(testing::parse_url(testing::kFrontEnd)).value();
};

TEST_F(ShippedGrantTable, HoldsExactlyTheDefaultSetKeys) {
    std::vector<std::string> keys;
    for (const auto& [key, grants] : rules.tables().grants) keys.push_back(key);
    EXPECT_EQ(keys.size(), 88u);
    EXPECT_EQ(keys, expected_keys());
}

TEST_F(ShippedGrantTable, EveryKeyHasOneLocalGrantForWindowMain) {
    for (const auto& [key, grants] : rules.tables().grants) {
        SCOPED_TRACE(key);
        ASSERT_EQ(grants.size(), 1u);
        const CommandGrant& grant = *grants.front();
        EXPECT_TRUE(grant.is_local());
        EXPECT_EQ(grant.window_labels, std::vector<std::string>{"main"});
        EXPECT_TRUE(grant.webview_labels.empty());
        EXPECT_FALSE(grant.scope_id.has_value());
    }
}

TEST_F(ShippedGrantTable, DenialsAndScopesAreEmpty) {
    EXPECT_TRUE(rules.tables().denials.empty());
    EXPECT_TRUE(rules.tables().command_scopes.empty());
    EXPECT_TRUE(rules.tables().global_scopes.empty());
}

// Every catalogue operation outside the default sets is refused to the application's
// own pages, and every granted one allowed.
TEST_F(ShippedGrantTable, DecidesEveryCatalogueOperationByTheDefaultSet) {
    const auto expected = expected_keys();
    const RequestOrigin local = RequestOrigin::local();
    std::size_t allowed = 0;
    for (const OperationGroupEntry& group : operation_groups()) {
        for (const OperationEntry& operation : group.operations) {
            const std::string key =
                "plugin:" + std::string(group.name) + "|" + std::string(operation.name);
            const bool granted = std::ranges::binary_search(expected, key);
            const AccessDecision decision = check_command_access(rules, key, "main", "main", local);
            EXPECT_EQ(decision.has_value(), granted) << key;
            allowed += decision.has_value();
        }
    }
    EXPECT_EQ(allowed, 88u);
}

}  // namespace
}  // namespace tallowick
