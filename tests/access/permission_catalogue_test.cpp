#include "permission_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tallowick {
namespace {

TEST(PermissionCatalogue, PermissionIdentifiersWriteUnderscoresAsHyphens) {
    EXPECT_EQ(permission_identifier(PermissionEffect::allow, "inner_size"), "allow-inner-size");
    EXPECT_EQ(permission_identifier(PermissionEffect::deny, "set_as_help_menu_for_nsapp"),
              "deny-set-as-help-menu-for-nsapp");
    EXPECT_EQ(permission_identifier(PermissionEffect::allow, "new"), "allow-new");
}

TEST(PermissionCatalogue, HasTheUmbrellaAndNineGroupsOfTheRightSizes) {
    struct GroupSize {
        std::string_view group;
        std::size_t operations;
        std::size_t in_default;
    };
    const GroupSize sizes[] = {
        {"app", 14, 7},   {"event", 4, 4},    {"image", 5, 5},
        {"menu", 22, 22}, {"path", 8, 8},     {"resources", 1, 1},
        {"tray", 11, 11}, {"webview", 18, 4}, {"window", 76, 26},
    };
    const PermissionCatalogue catalogue = make_permission_catalogue();
    ASSERT_EQ(catalogue.size(), 10u);
    std::size_t operations = 0, permissions = 0;
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.group);
        const auto entry = catalogue.find(size.group);
        ASSERT_NE(entry, catalogue.end());
        ASSERT_EQ(entry->second.permissions.size(), 2 * size.operations);
        ASSERT_EQ(entry->second.sets.size(), 1u);
        EXPECT_EQ(entry->second.sets[0].identifier, "default");
        EXPECT_EQ(entry->second.sets[0].members.size(), size.in_default);
        operations += size.operations;
        permissions += entry->second.permissions.size();
    }
    EXPECT_EQ(operations, 159u);
    EXPECT_EQ(permissions, 318u);
}

// Each operation has exactly one "allow-" and one "deny-" permission naming it, and the
// "default" set holds only "allow-" permissions of the group's own operations.
TEST(PermissionCatalogue, EveryOperationHasAnAllowAndADenyPermission) {
    const PermissionCatalogue catalogue = make_permission_catalogue();
    for (const OperationGroupEntry& group : operation_groups()) {
        SCOPED_TRACE(group.name);
        const CatalogueEntry& entry = catalogue.find(group.name)->second;
        for (const OperationEntry& operation : group.operations) {
            for (const auto effect : {PermissionEffect::allow, PermissionEffect::deny}) {
                const Permission* permission =
                    entry.find_permission(permission_identifier(effect, operation.name));
                ASSERT_NE(permission, nullptr) << operation.name;
                EXPECT_EQ(permission->effect, effect);
                EXPECT_EQ(permission->operation, operation.name);
            }
        }
        std::set<std::string> identifiers;
        for (const Permission& permission : entry.permissions) {
            EXPECT_TRUE(identifiers.insert(permission.identifier).second)
                << "repeated " << permission.identifier;
        }
        for (const std::string& member : entry.find_set("default")->members) {
            const Permission* permission = entry.find_permission(member);
            ASSERT_NE(permission, nullptr) << member;
            EXPECT_EQ(permission->effect, PermissionEffect::allow) << member;
        }
    }
}

TEST(PermissionCatalogue, UmbrellaDefaultIsTheNineGroupDefaults) {
    const PermissionCatalogue catalogue = make_permission_catalogue();
    const auto umbrella = catalogue.find("core");
    ASSERT_NE(umbrella, catalogue.end());
    EXPECT_TRUE(umbrella->second.permissions.empty());
    const PermissionSet* set = umbrella->second.find_set("default");
    ASSERT_NE(set, nullptr);
    const std::vector<std::string> expected = {
        "app:default",       "event:default", "image:default",   "menu:default",   "path:default",
        "resources:default", "tray:default",  "webview:default", "window:default",
    };
    EXPECT_EQ(set->members, expected);
}

}  // namespace
}  // namespace tallowick
