// The web view's settings: the core's table (engine_policy.h), applied through the
// WebKitGTK 6.0 setting that gives each row.
#include "web_view_settings.h"

#include <memory>
#include <span>
#include <string_view>

#include "engine_policy.h"
#include "fatal.h"
#include "rendering.h"
#include "test_certificate_setting.h"
#include "webkit_ptr.h"

namespace tallowick::shell::gtk {
namespace {

// The WebKitSettings property for each of the core's settings (engine_policy.h).
// Picture-in-picture is an engine feature, and autoplay a website policy
// (new_website_policies), not properties.
struct SettingProperty {
    engine::EngineSetting setting;
    const char* property;
};
constexpr SettingProperty kProperties[] = {
    {engine::EngineSetting::javascript, "enable-javascript"},
    {engine::EngineSetting::media_needs_user_gesture, "media-playback-requires-user-gesture"},
    {engine::EngineSetting::tab_to_links, "enable-tabs-to-links"},
    {engine::EngineSetting::back_forward_gestures, "enable-back-forward-navigation-gestures"},
    {engine::EngineSetting::developer_tools, "enable-developer-extras"},
    {engine::EngineSetting::media_stream, "enable-media-stream"},
    {engine::EngineSetting::mock_capture_devices, "enable-mock-capture-devices"},
};

const SettingProperty* property_of(engine::EngineSetting setting) {
    for (const SettingProperty& entry : kProperties) {
        if (entry.setting == setting) return &entry;
    }
    return nullptr;
}

[[nodiscard]] std::span<const engine::EngineSettingRow> settings_table() {
    return engine::engine_settings(TALLOWICK_HAS_TEST_CERTIFICATE != 0);
}

[[nodiscard]] bool setting_on(engine::EngineSetting setting) {
    for (const engine::EngineSettingRow& row : settings_table()) {
        if (row.setting == setting) return row.on;
    }
    return false;
}

// Picture-in-picture's engine features, where this engine offers them (WebKitGTK offers
// no picture-in-picture window today).
constexpr std::string_view kPictureInPictureFeatures[] = {"PictureInPictureAPIEnabled",
                                                          "VideoPresentationModeAPIEnabled"};

void enable_offered_features(WebKitSettings* settings) {
    if (!setting_on(engine::EngineSetting::picture_in_picture)) return;
    const FeatureListPtr features(webkit_settings_get_all_features());
    for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
        const std::string_view id = webkit_feature_get_identifier(feature);
        for (const std::string_view wanted : kPictureInPictureFeatures) {
            if (id == wanted) webkit_settings_set_feature_enabled(settings, feature, TRUE);
        }
    }
}

// The standard context menu, less anything that opens the inspector.
gboolean context_menu_cb(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*,
                         gpointer) noexcept {
    guard_system_callback("context-menu", [&] {
        for (guint i = webkit_context_menu_get_n_items(menu); i-- > 0;) {
            WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
            if (webkit_context_menu_item_get_stock_action(item) ==
                WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) {
                webkit_context_menu_remove(menu, item);
            }
        }
    });
    return FALSE;  // the menu is shown
}

// Pinch: a zoom gesture of our own, in the capture phase, claims every pinch so that the
// engine's never starts; it does nothing with it.
void pinch_begin_cb(GtkGesture* gesture, GdkEventSequence* sequence, gpointer) noexcept {
    gtk_gesture_set_sequence_state(gesture, sequence, GTK_EVENT_SEQUENCE_CLAIMED);
}

// Ctrl+wheel is left to the page (it gets the wheel event with ctrlKey set); the engine
// zooms nothing on it. Touchpad pinch arrives as a zoom gesture, handled above.
void stop_pinch_zoom(WebKitWebView* web_view) {
    GtkGesture* pinch = gtk_gesture_zoom_new();
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pinch), GTK_PHASE_CAPTURE);
    g_signal_connect(pinch, "begin", G_CALLBACK(pinch_begin_cb), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(web_view), GTK_EVENT_CONTROLLER(pinch));
}

// Takes the place of GtkWindow's own handler of "enable-debugging" (the signal its
// Ctrl+Shift+I / Ctrl+Shift+D bindings emit; that handler runs before any connected one):
// handled, and nothing opened.
gboolean enable_debugging_override(GtkWindow*, gboolean) noexcept { return TRUE; }

}  // namespace

void refuse_toolkit_inspector(GtkWindow* window) {
    static const bool overridden = [] {
        g_signal_override_class_handler("enable-debugging", GTK_TYPE_WINDOW,
                                        G_CALLBACK(enable_debugging_override));
        return true;
    }();
    static_cast<void>(overridden);
    static_cast<void>(window);
}

WebKitWebsitePolicies* new_website_policies() {
    return webkit_website_policies_new_with_policies(
        "autoplay",
        setting_on(engine::EngineSetting::autoplay_with_sound)
            ? WEBKIT_AUTOPLAY_ALLOW
            : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND,
        nullptr);
}

void apply_web_view_settings(WebKitWebView* web_view) {
    WebKitSettings* settings = webkit_web_view_get_settings(web_view);
    for (const engine::EngineSettingRow& row : settings_table()) {
        if (const SettingProperty* entry = property_of(row.setting)) {
            g_object_set(settings, entry->property, row.on ? TRUE : FALSE, nullptr);
        }
    }
    enable_offered_features(settings);
    // Where the machine's GL is software or missing, pages are drawn on the CPU, without
    // GL compositing (rendering.h); elsewhere the engine's own policy stays.
    if (rendering_path_of(gtk_widget_get_display(GTK_WIDGET(web_view))).acceleration ==
        engine::EngineAcceleration::never) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    report_rendering_path_in_test_builds(web_view);

    // An opaque page background (white until the page paints its own).
    const GdkRGBA opaque_white{1.0F, 1.0F, 1.0F, 1.0F};
    webkit_web_view_set_background_color(web_view, &opaque_white);

    g_signal_connect(web_view, "context-menu", G_CALLBACK(context_menu_cb), nullptr);
    stop_pinch_zoom(web_view);
}

}  // namespace tallowick::shell::gtk
