#include "web_view_settings.h"

#include "engine_policy.h"

namespace tallowick::shell::cocoa {
namespace {

bool setting_on(engine::EngineSetting setting) {
    for (const engine::EngineSettingRow& row : engine::engine_settings(false)) {
        if (row.setting == setting) return row.on;
    }
    return false;
}

}  // namespace

void apply_web_view_settings(WKWebViewConfiguration* configuration) {
    [[configuration defaultWebpagePreferences]
        setAllowsContentJavaScript:setting_on(engine::EngineSetting::javascript) ? YES : NO];
    [[configuration preferences]
        setTabFocusesLinks:setting_on(engine::EngineSetting::tab_to_links) ? YES : NO];
    WKAudiovisualMediaTypes gesture_needed = WKAudiovisualMediaTypeNone;
    if (setting_on(engine::EngineSetting::media_needs_user_gesture)) {
        gesture_needed = WKAudiovisualMediaTypeAll;
    } else if (!setting_on(engine::EngineSetting::autoplay_with_sound)) {
        gesture_needed = WKAudiovisualMediaTypeAudio;
    }
    [configuration setMediaTypesRequiringUserActionForPlayback:gesture_needed];
}

void apply_web_view_settings(WKWebView* web_view) {
    [web_view
        setAllowsBackForwardNavigationGestures:setting_on(
                                                   engine::EngineSetting::back_forward_gestures)
                                                   ? YES
                                                   : NO];
    // Pinch zoom stays off, as the page's zoom level stays 1.
    [web_view setAllowsMagnification:NO];
    if (@available(macOS 13.3, *)) {
        [web_view setInspectable:setting_on(engine::EngineSetting::developer_tools) ? YES : NO];
    }
}

}  // namespace tallowick::shell::cocoa
