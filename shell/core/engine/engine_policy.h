#pragma once
// Answers to the engine's questions that do not depend on the toolkit: which responses
// are used, what a page's script dialogs get, and the engine's settings. The port gathers
// the inputs and applies the answers.

#include <cstdint>
#include <span>
#include <string_view>

namespace tallowick::shell::engine {

// --- Responses ---------------------------------------------------------------------------

struct Response {
    bool main_frame_document = false;  // the main frame's main resource
    bool engine_can_show = false;      // the engine shows this MIME type itself
};

enum class ResponseDecision : std::uint8_t {
    use,     // shown (or handed to the document that asked for it) as it is
    ignore,  // dropped: the page shown stays as it was, nothing is saved
};

// No response becomes a download (a download a followed navigation starts is cancelled
// before anything is saved). A main-frame document the engine cannot show
// (application/octet-stream, for one) is ignored, and so never shown as text; the failed
// load it leaves behind gets no engine error page (load_recovery.h). Every other response
// is used, whatever its type.
[[nodiscard]] ResponseDecision decide_response(const Response& response);

// --- Script dialogs ----------------------------------------------------------------------

enum class ScriptDialog : std::uint8_t { alert, confirm, prompt, before_unload };

// None is shown: alert returns at once, prompt returns null, and a confirmation gets
// `confirmed`. confirm() returns false. A page that asks before unloading is left, as if
// the user had said "Leave": with no question shown, staying would make the link or
// reload the user asked for silently do nothing.
struct ScriptDialogAnswer {
    bool confirmed = false;
};
[[nodiscard]] ScriptDialogAnswer answer_script_dialog(ScriptDialog dialog);

// --- Engine settings ---------------------------------------------------------------------

enum class EngineSetting : std::uint8_t {
    javascript,
    media_needs_user_gesture,  // media plays only after a user gesture
    tab_to_links,              // Tab moves the focus to links too
    back_forward_gestures,     // swipe gestures go back and forward
    developer_tools,           // inspector, Inspect Element, its keyboard shortcuts
    media_stream,              // pages may ask for the camera and microphone
    mock_capture_devices,      // fake camera and microphone (test builds)
    picture_in_picture,        // where the engine offers it
    autoplay_with_sound,       // website policy: media may play with sound at once
};

struct EngineSettingRow {
    EngineSetting setting;
    bool on;
    std::string_view why;
};

// Every setting the shell fixes, in the order the port applies them; what is not listed
// keeps the engine's default (the user agent; the zoom level, 1, as the port stops pinch
// and Ctrl+wheel zoom). `test_build` adds the fake capture devices, since a test display
// has none.
[[nodiscard]] std::span<const EngineSettingRow> engine_settings(bool test_build);

}  // namespace tallowick::shell::engine
