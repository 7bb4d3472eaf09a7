/*
 * Checks the script that replays a side mouse button press or release to a page as a DOM mouse
 * event. Each test fills a SideButtonEvent; dom_buttons is tested directly for its bit mask, and
 * side_button_script through the JSON object its script passes to a function. script_argument cuts
 * that object out of the script text, so the tests depend on the call's closing syntax but not on
 * the function's body.
 */
#include "side_button_script.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace tallowick::shell::engine {
namespace {

struct ButtonsCase {
    const char* name;
    SideButton button;
    ButtonPhase phase;
    HeldButtons held;
    unsigned expected;
};

class DomButtonsTest : public testing::TestWithParam<ButtonsCase> {};

TEST_P(DomButtonsTest, Mask) {
    const ButtonsCase& c = GetParam();
    SideButtonEvent event;
    event.button = c.button;
    event.phase = c.phase;
    // The buttons reported as held may or may not include the one that changed, so the mask has to
    // set or clear that bit itself.
    event.held = c.held;
    EXPECT_EQ(dom_buttons(event), c.expected);
}

// The bits are primary 1, secondary 2, auxiliary 4, back 8 and forward 16. A press adds its own
// bit even when held is empty. In release_keeps_others the held buttons make 1 + 8 + 16 = 25, and
// releasing forward takes away 16, leaving 9. Back pressed with the three main buttons gives 1 + 2
// + 4 + 8 = 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, DomButtonsTest,
    testing::Values(ButtonsCase{"back_press", SideButton::back, ButtonPhase::press, {}, 8},
                    ButtonsCase{"forward_press", SideButton::forward, ButtonPhase::press, {}, 16},
                    ButtonsCase{"back_release_clears_own_bit",
                                SideButton::back,
                                ButtonPhase::release,
                                {.back = true},
                                0},
                    ButtonsCase{"release_keeps_others",
                                SideButton::forward,
                                ButtonPhase::release,
                                {.primary = true, .back = true, .forward = true},
                                9},
                    ButtonsCase{"press_with_all_three_main_buttons",
                                SideButton::back,
                                ButtonPhase::press,
                                {.primary = true, .secondary = true, .auxiliary = true},
                                15}),
    [](const testing::TestParamInfo<ButtonsCase>& info) { return std::string(info.param.name); });

// The argument the script is called with: the JSON between the function and ");".
nlohmann::json script_argument(const std::string& script) {
    // Searching from the end passes over similar text in the function body. For "(f)({});" open is
    // 2 and close is 6, so the argument starts at 4 and is 2 characters long. The JSON itself must
    // not contain either marker.
    const std::size_t open = script.rfind(")(");
    const std::size_t close = script.rfind(");");
    // The ASSERT_ macros need a function returning void, so this one uses EXPECT_.
    EXPECT_NE(open, std::string::npos);
    EXPECT_NE(close, std::string::npos);
    return nlohmann::json::parse(script.substr(open + 2, close - open - 2));
}

TEST(SideButtonScript, CarriesTheEventValues) {
    SideButtonEvent event;
    event.button = SideButton::forward;
    event.phase = ButtonPhase::press;
    event.click_count = 2;
    event.position = {120.5, 40};
    event.view_on_screen = Point{300, 200};
    event.modifiers = {.ctrl = true, .alt = true};
    const nlohmann::json init = script_argument(side_button_script(event));
    EXPECT_EQ(init["type"], "mousedown");
    // DOM numbers a single button differently from the mask: forward is button 4 but bit 16 in
    // buttons.
    EXPECT_EQ(init["button"], 4);
    EXPECT_EQ(init["buttons"], 16);
    EXPECT_EQ(init["detail"], 2);
    EXPECT_EQ(init["clientX"], 120.5);
    EXPECT_EQ(init["clientY"], 40);
    // The view's corner plus the position is 300 + 120.5 = 420.5, which rounds up to 421, while
    // clientX keeps its fraction.
    EXPECT_EQ(init["screenX"], 421);  // whole pixels
    EXPECT_EQ(init["screenY"], 240);
    EXPECT_EQ(init["ctrlKey"], true);
    EXPECT_EQ(init["altKey"], true);
    EXPECT_EQ(init["shiftKey"], false);
    EXPECT_EQ(init["metaKey"], false);
    EXPECT_EQ(init["navigate"], "");  // a press never navigates
}

struct NavigateCase {
    const char* name;
    SideButton button;
    ButtonPhase phase;
    const char* type;
    const char* navigate;
};

class SideButtonNavigateTest : public testing::TestWithParam<NavigateCase> {};

// History moves on release so that one click, a press and a release, navigates once.
TEST_P(SideButtonNavigateTest, OnlyReleaseNavigates) {
    const NavigateCase& c = GetParam();
    SideButtonEvent event;
    event.button = c.button;
    event.phase = c.phase;
    const nlohmann::json init = script_argument(side_button_script(event));
    // The C string is converted to JSON for the comparison, so the text is compared and not the
    // pointers.
    EXPECT_EQ(init["type"], c.type);
    EXPECT_EQ(init["navigate"], c.navigate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SideButtonNavigateTest,
    testing::Values(
        NavigateCase{"back_press", SideButton::back, ButtonPhase::press, "mousedown", ""},
        NavigateCase{"back_release", SideButton::back, ButtonPhase::release, "mouseup", "back"},
        NavigateCase{"forward_press", SideButton::forward, ButtonPhase::press, "mousedown", ""},
        NavigateCase{"forward_release", SideButton::forward, ButtonPhase::release, "mouseup",
                     "forward"}),
    [](const testing::TestParamInfo<NavigateCase>& info) { return std::string(info.param.name); });

TEST(SideButtonScript, WithoutScreenPositionUsesTheWindow) {
    SideButtonEvent event;
    event.position = {10, 20};
    // view_on_screen stays unset, so the view's place in the window is added instead: 0 + 10 = 10
    // and 70 + 20 = 90.
    event.view_in_window = {0, 70};
    const nlohmann::json init = script_argument(side_button_script(event));
    EXPECT_EQ(init["screenX"], 10);
    EXPECT_EQ(init["screenY"], 90);
}

}  // namespace
}  // namespace tallowick::shell::engine
