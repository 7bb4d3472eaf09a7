#include "engine_requests.h"

#include <memory>
#include <string>
#include <vector>

#include "engine_policy.h"
#include "fatal.h"
#include "gobject_ptr.h"
#include "media_prompt.h"

namespace tallowick::shell::gtk {
namespace {

// --- Script dialogs ---
// None is shown; the core says what a confirmation gets (engine_policy.h).
gboolean script_dialog_cb(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) noexcept {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(
                dialog, engine::answer_script_dialog(engine::ScriptDialog::confirm).confirmed);
            break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(
                dialog,
                engine::answer_script_dialog(engine::ScriptDialog::before_unload).confirmed);
            break;
        default:
            break;  // alert returns at once, prompt returns null
    }
    return TRUE;
}

GtkWindow* window_of(WebKitWebView* web_view) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(web_view));
    return GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// --- Camera and microphone ---
// The engine denies a request nobody handles; the user is asked instead, each time (no
// answer is remembered). Other permission kinds keep the engine's answer (denied).
// Owned by the dialog's response handler: a dialog destroyed unanswered (its window
// closed with it) refuses the request rather than leaving the page waiting for good.
struct MediaRequest {
    GObjectPtr<WebKitPermissionRequest> request;
    bool answered = false;

    explicit MediaRequest(WebKitPermissionRequest* held) : request(held) {}
    MediaRequest(const MediaRequest&) = delete;
    MediaRequest& operator=(const MediaRequest&) = delete;
    ~MediaRequest() {
        if (!answered) webkit_permission_request_deny(request.get());
    }
};

void media_response_cb(GtkDialog* dialog, int response, gpointer data) noexcept {
    auto& pending = *static_cast<MediaRequest*>(data);
    guard_system_callback("response", [&] {
        if (pending.answered) return;
        pending.answered = true;
        if (response == GTK_RESPONSE_ACCEPT) {
            webkit_permission_request_allow(pending.request.get());
        } else {
            webkit_permission_request_deny(pending.request.get());
        }
        gtk_window_destroy(GTK_WINDOW(dialog));
    });
}

gboolean permission_request_cb(WebKitWebView* web_view, WebKitPermissionRequest* request,
                               gpointer) noexcept {
    gboolean handled = FALSE;
    guard_system_callback("permission-request", [&] {
        if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return;
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        if (webkit_user_media_permission_is_for_display_device(media)) return;
        const engine::MediaDevices devices{
            .camera = webkit_user_media_permission_is_for_video_device(media) != FALSE,
            .microphone = webkit_user_media_permission_is_for_audio_device(media) != FALSE};
        const char* uri = webkit_web_view_get_uri(web_view);
        const engine::MediaPrompt prompt = engine::media_prompt(uri != nullptr ? uri : "", devices);

        GtkWidget* dialog = gtk_message_dialog_new(
            window_of(web_view),
            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", prompt.question.c_str());
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 prompt.detail.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), prompt.title.c_str());
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT);
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Allow", GTK_RESPONSE_ACCEPT);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
        connect_with_owned_data(
            dialog, "response", &media_response_cb,
            std::make_unique<MediaRequest>(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))));
        gtk_window_present(GTK_WINDOW(dialog));
        handled = TRUE;
    });
    return handled;
}

// --- Files for <input type=file> ---
// A modal file chooser: files (several when the input allows), no filter. OK hands the
// files to the page; Cancel or closing the chooser leaves the input as it was.
struct FileRequest {
    GObjectPtr<WebKitFileChooserRequest> request;
    GObjectPtr<GtkFileChooserNative> chooser;
};

void file_chooser_response_cb(GtkNativeDialog* chooser, int response, gpointer data) noexcept {
    std::unique_ptr<FileRequest> pending(static_cast<FileRequest*>(data));
    guard_system_callback("response", [&] {
        std::vector<std::string> paths;
        if (response == GTK_RESPONSE_ACCEPT) {
            GObjectPtr<GListModel> files(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(chooser)));
            for (guint i = 0; i < g_list_model_get_n_items(files.get()); ++i) {
                GObjectPtr<GFile> file(G_FILE(g_list_model_get_item(files.get(), i)));
                GCharPtr path(g_file_get_path(file.get()));
                if (path) paths.emplace_back(path.get());
            }
        }
        if (paths.empty()) {
            webkit_file_chooser_request_cancel(pending->request.get());
            return;
        }
        std::vector<const char*> list;
        for (const std::string& path : paths) list.push_back(path.c_str());
        list.push_back(nullptr);
        webkit_file_chooser_request_select_files(pending->request.get(), list.data());
    });
}

gboolean run_file_chooser_cb(WebKitWebView* web_view, WebKitFileChooserRequest* request,
                             gpointer) noexcept {
    gboolean handled = FALSE;
    guard_system_callback("run-file-chooser", [&] {
        const bool multiple = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
        auto pending = std::make_unique<FileRequest>();
        pending->request.reset(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)));
        pending->chooser.reset(gtk_file_chooser_native_new(
            multiple ? "Choose Files" : "Choose a File", window_of(web_view),
            GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel"));
        GtkFileChooserNative* chooser = pending->chooser.get();
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
        g_signal_connect(chooser, "response", G_CALLBACK(file_chooser_response_cb),
                         pending.release());
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
        handled = TRUE;
    });
    return handled;
}

}  // namespace

void connect_engine_requests(WebKitWebView* web_view) {
    g_signal_connect(web_view, "script-dialog", G_CALLBACK(script_dialog_cb), nullptr);
    g_signal_connect(web_view, "permission-request", G_CALLBACK(permission_request_cb), nullptr);
    g_signal_connect(web_view, "run-file-chooser", G_CALLBACK(run_file_chooser_cb), nullptr);
}

}  // namespace tallowick::shell::gtk
