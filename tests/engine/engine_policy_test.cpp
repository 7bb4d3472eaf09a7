#include "engine_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tallowick::shell::engine {
namespace {

// Only a main-frame document that the engine cannot show is dropped; sub-resources and
// sub-frames are used whatever their type, so that a page's own downloads of data work.
TEST(EnginePolicy, IgnoresOnlyMainFrameDocumentsTheEngineCannotShow) {
    struct Case {
        bool main_frame_document;
        bool engine_can_show;
        ResponseDecision expected;
    };
    for (const Case& c :
         {Case{true, false, ResponseDecision::ignore}, Case{true, true, ResponseDecision::use},
          Case{false, false, ResponseDecision::use}, Case{false, true, ResponseDecision::use}}) {
        EXPECT_EQ(decide_response({c.main_frame_document, c.engine_can_show}), c.expected)
            << c.main_frame_document << c.engine_can_show;
    }
}

// The before-unload question is answered "leave"; a page's confirm() gets false.
TEST(EnginePolicy, LeavesPagesThatAskBeforeUnloadingAndConfirmsNothingElse) {
    EXPECT_TRUE(answer_script_dialog(ScriptDialog::before_unload).confirmed);
    for (const ScriptDialog other :
         {ScriptDialog::alert, ScriptDialog::confirm, ScriptDialog::prompt}) {
        EXPECT_FALSE(answer_script_dialog(other).confirmed);
    }
}

bool is_on(std::span<const EngineSettingRow> rows, EngineSetting setting) {
    const auto found = std::ranges::find(rows, setting, &EngineSettingRow::setting);
    return found != rows.end() && found->on;
}

// The shipped table: no developer tools, no swipe navigation, media with sound at once;
// each setting once, each with its reason; fake capture devices only in test builds.
TEST(EnginePolicy, SettingsTableFixesEachSettingOnceAndMocksDevicesOnlyInTestBuilds) {
    const auto shipped = engine_settings(false);
    const auto test = engine_settings(true);
    EXPECT_FALSE(is_on(shipped, EngineSetting::developer_tools));
    EXPECT_FALSE(is_on(shipped, EngineSetting::back_forward_gestures));
    EXPECT_FALSE(is_on(shipped, EngineSetting::media_needs_user_gesture));
    EXPECT_TRUE(is_on(shipped, EngineSetting::autoplay_with_sound));
    EXPECT_TRUE(is_on(shipped, EngineSetting::javascript));
    EXPECT_TRUE(is_on(shipped, EngineSetting::media_stream));
    EXPECT_FALSE(is_on(shipped, EngineSetting::mock_capture_devices));
    EXPECT_TRUE(is_on(test, EngineSetting::mock_capture_devices));
    std::set<EngineSetting> seen;
    for (const EngineSettingRow& row : test) {
        EXPECT_TRUE(seen.insert(row.setting).second) << row.why;
        EXPECT_FALSE(row.why.empty());
    }
    EXPECT_EQ(test.size(), shipped.size() + 1);
}

}  // namespace
}  // namespace tallowick::shell::engine
