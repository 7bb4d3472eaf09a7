/* The baseline for the bridge benchmark: a window with a web view and the engine's bare
 * channels (raw_channels.h), with nothing of ours on them.
 * Usage: bare_channels URL [PEM-CERTIFICATE] (trusted for the URL's host). */
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "raw_channels.h"

static void quit(GtkWidget* window, gpointer running) {
    (void)window;
    *(gboolean*)running = FALSE;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        g_printerr("usage: %s URL [PEM-CERTIFICATE]\n", argv[0]);
        return 2;
    }
    gtk_init();
    WebKitNetworkSession* session = webkit_network_session_get_default();
    if (argc > 2) {
        GError* error = NULL;
        GTlsCertificate* certificate = g_tls_certificate_new_from_file(argv[2], &error);
        GUri* uri = g_uri_parse(argv[1], G_URI_FLAGS_NONE, NULL);
        if (!certificate || !uri) {
            g_printerr("cannot trust %s: %s\n", argv[2], error ? error->message : "bad URL");
            return 1;
        }
        webkit_network_session_allow_tls_certificate_for_host(session, certificate,
                                                              g_uri_get_host(uri));
        g_uri_unref(uri);
        g_object_unref(certificate);
    }
    raw_channels_register_scheme(webkit_web_context_get_default());

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    GtkWidget* window = gtk_window_new();
    GtkWidget* web_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                                  "user-content-manager", content, NULL));
    raw_channels_add_handlers(content, WEBKIT_WEB_VIEW(web_view));
    gtk_widget_set_size_request(web_view, 1200, 800);
    gtk_window_set_child(GTK_WINDOW(window), web_view);
    gboolean running = TRUE;
    g_signal_connect(window, "destroy", G_CALLBACK(quit), &running);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));

    while (running) g_main_context_iteration(NULL, TRUE);
    return 0;
}
