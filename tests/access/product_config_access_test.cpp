// The built configuration carries the shipped access rules for its own front end.
#include <gtest/gtest.h>

#include <string>

#include "bridge_access.h"
#include "product_config.h"

namespace tallowick {
namespace {

TEST(ProductConfigAccessRules, GrantTheTradingOriginsPagesInWindowMain) {
    auto config = build_product_config();
    ASSERT_TRUE(config.has_value()) << config.error().message;
    const AccessRules& rules = config->access_rules;
    EXPECT_EQ(rules.tables().grants.size(), 88u);
    ASSERT_TRUE(rules.context().front_end_address.has_value());
    EXPECT_EQ(rules.context().front_end_address->href(), config->front_end_address.href());

    const std::string page = std::string(config->front_end_address.href()) + "any/page";
    EXPECT_TRUE(authorize_bridge_call(rules, "plugin:app|name", "main", "main", page).has_value());
    const auto refused =
        authorize_bridge_call(rules, "plugin:window|set_title", "main", "main", page);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "Command plugin:window|set_title not allowed by ACL");
}

}  // namespace
}  // namespace tallowick
