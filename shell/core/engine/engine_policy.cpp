/*
 * Answers the engine's questions from the arguments and a constant table alone, so the functions
 * share no changing state and may be called in any order. The settings come back as a view of that
 * table, not as a copy.
 */
#include "engine_policy.h"

namespace tallowick::shell::engine {
namespace {

constexpr EngineSettingRow kSettings[] = {
    {EngineSetting::javascript, true, "pages run JavaScript"},
    {EngineSetting::media_needs_user_gesture, false,
     "media plays without a user gesture, sound included"},
    {EngineSetting::autoplay_with_sound, true,
     "the engine's default lets media play without a gesture only when muted"},
    {EngineSetting::tab_to_links, true, "Tab moves the focus to links too"},
    {EngineSetting::back_forward_gestures, false, "no back/forward swipe gestures"},
    {EngineSetting::developer_tools, false,
     "no developer tools: no inspector, no Inspect Element, no Ctrl+Shift+I / F12"},
    {EngineSetting::media_stream, true,
     "pages may ask for the camera and microphone (the user is asked: media_prompt.h)"},
    {EngineSetting::picture_in_picture, true,
     "picture-in-picture where the engine offers it (a feature it lacks is simply not there)"},
    // Test builds only: last, so that the shipped table is the prefix.
    {EngineSetting::mock_capture_devices, true, "test builds: mock camera and microphone"},
};

}  // namespace

// Both conditions are needed: a type the engine cannot show is still used when it is not the main
// frame's document.
ResponseDecision decide_response(const Response& response) {
    return response.main_frame_document && !response.engine_can_show ? ResponseDecision::ignore
                                                                     : ResponseDecision::use;
}

ScriptDialogAnswer answer_script_dialog(ScriptDialog dialog) {
    return ScriptDialogAnswer{.confirmed = dialog == ScriptDialog::before_unload};
}

std::span<const EngineSettingRow> engine_settings(bool test_build) {
    const std::span<const EngineSettingRow> all(kSettings);
    // The cut goes by position, not by setting: 8 of the 9 rows remain. A row added after the mock
    // devices would be dropped in their place, and the mock row would ship.
    return test_build ? all : all.first(all.size() - 1);
}

}  // namespace tallowick::shell::engine
