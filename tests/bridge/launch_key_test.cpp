#include "launch_key.h"

#include <gtest/gtest.h>

#include <set>

#include "page_scripts.h"
#include "z85.h"

namespace tallowick::shell::bridge {
namespace {

TEST(LaunchKey, IsTwentyZ85CharactersForSixteenFreshBytes) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const auto key = make_launch_key();
        ASSERT_TRUE(key.has_value()) << key.error();
        EXPECT_EQ(key->size(), kLaunchKeyLength);
        EXPECT_EQ(z85::decode(*key).value().size(), kLaunchKeyBytes);
        EXPECT_TRUE(seen.insert(*key).second) << "a key came twice";
    }
}

TEST(LaunchKey, ComparesWholeTexts) {
    const std::string key = "HelloWorldHelloWorld";
    EXPECT_TRUE(launch_keys_equal(key, key));
    const std::string_view others[] = {"", "HelloWorldHelloWorlD", "HelloWorldHelloWorl",
                                       "HelloWorldHelloWorldX", "xelloWorldHelloWorld"};
    for (const auto other : others) EXPECT_FALSE(launch_keys_equal(key, other)) << other;
}

// The key appears in the shell's own script, and in no page-world script; no script keeps
// a placeholder.
TEST(PageScripts, CarryTheKeyOnlyInTheShellsOwnWorld) {
    const std::string key = "Ab3.-:+=^!/*?&<>()[]";
    const std::string own = shell_world_script(key);
    EXPECT_NE(own.find('"' + key + '"'), std::string::npos);
    EXPECT_EQ(own.find("@LAUNCH_KEY@"), std::string::npos);
    const std::vector<std::string> scripts = page_scripts();
    ASSERT_EQ(scripts.size(), 9u);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        EXPECT_EQ(scripts[i].find("@LAUNCH_KEY@"), std::string::npos) << "script " << i;
        EXPECT_EQ(scripts[i].find("messageHandlers"), std::string::npos) << "script " << i;
    }
    EXPECT_NE(scripts[0].find("ShellChannel"), std::string::npos);
    EXPECT_NE(scripts[1].find("isTallowickShell"), std::string::npos);
    EXPECT_NE(scripts[8].find("plugin:webview|print"), std::string::npos);
}

}  // namespace
}  // namespace tallowick::shell::bridge
