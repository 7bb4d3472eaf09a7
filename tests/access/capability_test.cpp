// Resolving capabilities through the catalogue into grant and denial tables.
#include "capability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowick {
namespace {

Capability local_capability(std::vector<std::string> permissions) {
    return {.identifier = "test",
            .remote_urls = {},
            .window_labels = {"main"},
            .webview_labels = {},
            .permissions = std::move(permissions)};
}

TEST(ResolveCapabilities, FilesAllowsAsGrantsAndDeniesAsDenials) {
    const Capability capabilities[] = {
        local_capability({"window:allow-set-title", "window:deny-close"})};
    const auto tables = resolve_capabilities(make_permission_catalogue(), capabilities);
    ASSERT_TRUE(tables.has_value()) << tables.error().message;
    ASSERT_EQ(tables->grants.size(), 1u);
    EXPECT_TRUE(tables->grants.contains("plugin:window|set_title"));
    ASSERT_EQ(tables->denials.size(), 1u);
    EXPECT_TRUE(tables->denials.contains("plugin:window|close"));
}

// A permission reached through several sets of one capability is filed once; another
// capability adds its own grant to the same key.
TEST(ResolveCapabilities, FilesEachPermissionOncePerCapability) {
    Capability remote = local_capability({"window:allow-title"});
    remote.identifier = "partner";
    remote.remote_urls = {"https://partner.example/*", "https://other.example/*"};
    const Capability capabilities[] = {
        local_capability({"core:default", "window:default", "window:allow-title"}), remote};
    const auto tables = resolve_capabilities(make_permission_catalogue(), capabilities);
    ASSERT_TRUE(tables.has_value()) << tables.error().message;
    EXPECT_EQ(tables->grants.size(), 88u);
    const auto& title = tables->grants.at("plugin:window|title");
    ASSERT_EQ(title.size(), 3u);  // one local, one per remote pattern
    EXPECT_TRUE(title[0]->is_local());
    EXPECT_EQ(title[1]->remote->text, "https://partner.example/*");
    EXPECT_EQ(title[2]->remote->text, "https://other.example/*");
    EXPECT_EQ(tables->grants.at("plugin:window|theme").size(), 1u);
}

TEST(ResolveCapabilities, RejectsBadReferencesWithAReason) {
    struct Case {
        std::vector<std::string> permissions;
        std::string_view message_part;
    };
    const Case cases[] = {
        {{"default"}, "does not name its group"},
        {{"windows:default"}, "unknown group"},
        {{"window:allow-fly"}, "unknown permission \"window:allow-fly\""},
        {{"window:allow_title"}, "unknown permission"},  // operations are written with "-"
        {{"window:"}, "unknown permission"},
        {{"core:allow-title"}, "unknown permission"},  // the umbrella has no operations
    };
    for (const auto& c : cases) {
        const Capability capabilities[] = {local_capability(c.permissions)};
        const auto tables = resolve_capabilities(make_permission_catalogue(), capabilities);
        ASSERT_FALSE(tables.has_value()) << c.permissions.front();
        EXPECT_NE(tables.error().message.find(c.message_part), std::string::npos)
            << tables.error().message;
        EXPECT_NE(tables.error().message.find("capability \"test\""), std::string::npos);
    }
}

TEST(ResolveCapabilities, RejectsAnInvalidUrlPattern) {
    Capability remote = local_capability({"window:allow-title"});
    remote.remote_urls = {"https://partner.example/(unclosed"};
    const Capability capabilities[] = {remote};
    const auto tables = resolve_capabilities(make_permission_catalogue(), capabilities);
    ASSERT_FALSE(tables.has_value());
    EXPECT_NE(tables.error().message.find("invalid URL pattern"), std::string::npos)
        << tables.error().message;
}

TEST(ResolveCapabilities, RejectsSetsThatReferToThemselves) {
    PermissionCatalogue catalogue = make_permission_catalogue();
    auto& window = catalogue.at("window");
    window.sets.push_back({"loop-a", {"allow-title", "window:loop-b"}});
    window.sets.push_back({"loop-b", {"loop-a"}});
    const Capability capabilities[] = {local_capability({"window:loop-a"})};
    const auto tables = resolve_capabilities(catalogue, capabilities);
    ASSERT_FALSE(tables.has_value());
    EXPECT_NE(tables.error().message.find("refers back to itself"), std::string::npos)
        << tables.error().message;
}

TEST(ResolveCapabilities, ShippedCapabilityGrantsTheUmbrellaDefaultToWindowMain) {
    const Capability shipped = main_window_capability();
    EXPECT_TRUE(shipped.remote_urls.empty());
    EXPECT_EQ(shipped.window_labels, std::vector<std::string>{"main"});
    EXPECT_TRUE(shipped.webview_labels.empty());
    EXPECT_EQ(shipped.permissions, std::vector<std::string>{"core:default"});
    const Capability capabilities[] = {shipped};
    EXPECT_TRUE(resolve_capabilities(make_permission_catalogue(), capabilities).has_value());
}

}  // namespace
}  // namespace tallowick
