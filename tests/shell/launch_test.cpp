#include "launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder.h"
#include "fatal.h"
#include "product_config.h"
#include "recording_port.h"
#include "window_builder.h"

namespace tallowick::shell {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class LaunchTest : public ::testing::Test {
protected:
    LaunchTest() : config_(build_product_config().value()), app_(config_, port_) {}

    ProductConfig config_;
    testing::RecordingPort port_;
    App app_;
};

TEST_F(LaunchTest, FirstActivationRunsTheHookOnceAndLaterOnesAreReopens) {
    int calls = 0;
    App* seen = nullptr;
    Launch launch([&](App& app) -> std::expected<void, SetupError> {
        ++calls;
        seen = &app;
        return {};
    });
    EXPECT_EQ(launch.activate(app_), Activation::launched);
    EXPECT_EQ(launch.activate(app_), Activation::reopened);
    EXPECT_EQ(launch.activate(app_), Activation::reopened);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &app_);
}

TEST_F(LaunchTest, HookErrorIsAFatalErrorWithTheSetupMessage) {
    set_current_thread_name("main");
    Launch launch([](App&) -> std::expected<void, SetupError> {
        return std::unexpected(SetupError{"the window could not be created"});
    });
    CaptureStderr();
    EXPECT_THROW(launch.activate(app_), FatalUnwind);
    const std::string written = GetCapturedStderr();
    EXPECT_TRUE(written.starts_with("thread 'main' failed at shell/core/launch.cpp:")) << written;
    EXPECT_NE(written.find("\nFailed to setup app: error encountered during setup hook: "
                           "the window could not be created\n"),
              std::string::npos)
        << written;
    // No second chance: a later activation is a reopen, not another launch.
    EXPECT_EQ(launch.activate(app_), Activation::reopened);
}

TEST_F(LaunchTest, EmptyHookLaunchesWithoutWindows) {
    Launch launch(nullptr);
    EXPECT_EQ(launch.activate(app_), Activation::launched);
    EXPECT_TRUE(port_.created.empty());
}

// Windows the configuration declares come first, then the hook, whose window may not
// take a label already in use.
TEST_F(LaunchTest, DeclaredWindowsComeBeforeTheHookAndKeepTheirLabels) {
    config_.windows.push_back({.label = "main",
                               .title = "Declared",
                               .address = "https://trade.tallowick.com",
                               .width = 640,
                               .height = 480});
    std::size_t windows_when_hook_ran = 0;
    std::string hook_error;
    Launch launch([&](App& app) -> std::expected<void, SetupError> {
        windows_when_hook_ran = port_.created.size();
        auto built =
            WindowBuilder(app, "main", NetworkAddress{url::parse("https://x.com").value()}).build();
        if (!built) hook_error = built.error().message;
        return {};
    });
    EXPECT_EQ(launch.activate(app_), Activation::launched);
    EXPECT_EQ(windows_when_hook_ran, 1u);
    ASSERT_EQ(port_.created.size(), 1u);
    const WindowOptions& declared = port_.created.front();
    EXPECT_EQ(declared.title, "Declared");
    EXPECT_EQ(declared.start_address.url.href(), "https://trade.tallowick.com/");
    EXPECT_EQ(declared.inner_size.width, 640u);
    EXPECT_EQ(declared.inner_size.height, 480u);
    EXPECT_EQ(hook_error, "a window labelled 'main' already exists");
}

TEST_F(LaunchTest, DeclaredWindowWithABadAddressIsFatal) {
    config_.windows.push_back(
        {.label = "extra", .title = "", .address = "https://[::1", .width = 640, .height = 480});
    bool hook_ran = false;
    Launch launch([&](App&) -> std::expected<void, SetupError> {
        hook_ran = true;
        return {};
    });
    CaptureStderr();
    EXPECT_THROW(launch.activate(app_), FatalUnwind);
    EXPECT_NE(GetCapturedStderr().find("\ncannot parse the address of window 'extra': "),
              std::string::npos);
    EXPECT_FALSE(hook_ran);
}

}  // namespace
}  // namespace tallowick::shell

namespace tallowick::shell {
namespace {

// The builder hands the port an application for the configuration and the start-up
// hook, and returns the port's reason when the application cannot be built.
TEST(BuilderTest, RunHandsThePortTheApplicationAndReturnsWhyItCouldNotBeBuilt) {
    testing::RecordingPort port;
    port.loop_result = std::unexpected(ShellError{"no display"});
    bool hook_ran = false;
    Builder builder;
    builder.setup([&](App&) -> std::expected<void, SetupError> {
        hook_ran = true;
        return {};
    });
    ProductConfig config = build_product_config().value();
    const std::string identifier = config.identifier;
    const ShellError error = std::move(builder).run(port, std::move(config));
    EXPECT_EQ(error.message, "no display");
    EXPECT_EQ(port.identifier, identifier);
    EXPECT_FALSE(hook_ran);
}

// A window the hook builds goes to the application's port, with what the builder was told.
TEST(BuilderTest, WindowsGoToTheApplicationsPort) {
    const ProductConfig config = build_product_config().value();
    testing::RecordingPort port;
    App app(config, port);
    auto built = WindowBuilder(app, "tools", NetworkAddress{url::parse("https://x.com/a").value()})
                     .title("Tools")
                     .inner_size({320, 200})
                     .resizable(false)
                     .initialization_script("1;")
                     .build();
    ASSERT_TRUE(built.has_value()) << built.error().message;
    EXPECT_EQ(built->window.label, "tools");
    ASSERT_EQ(port.created.size(), 1u);
    EXPECT_EQ(port.created[0].title, "Tools");
    EXPECT_FALSE(port.created[0].resizable);
    EXPECT_EQ(port.created[0].initialization_scripts, std::vector<std::string>{"1;"});
    EXPECT_TRUE(app.has_window("tools"));
}

}  // namespace
}  // namespace tallowick::shell
