/* The baseline for the start-up benchmark: the least a WebKitGTK program does to show a
 * page in a 1200 x 800 window. Usage: bare_webview [--title-bar] URL [PEM-CERTIFICATE];
 * the certificate, if given, is trusted for the URL's host (the benchmark's local test
 * server). With --title-bar the window gets the header bar that GTK gives every window on
 * a desktop whose window manager lets programs draw their own decorations (GNOME); on a
 * bare X server a GtkWindow has none. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit/webkit.h>

static void release_size_request(GtkWidget* window, gpointer web_view) {
    (void)window;
    gtk_widget_set_size_request(GTK_WIDGET(web_view), -1, -1);
}

static void quit(GtkWidget* window, gpointer running) {
    (void)window;
    *(gboolean*)running = FALSE;
}

int main(int argc, char** argv) {
    gboolean title_bar = argc > 1 && strcmp(argv[1], "--title-bar") == 0;
    if (title_bar) {
        argv[1] = argv[0];
        argv++;
        argc--;
    }
    if (argc < 2) {
        g_printerr("usage: %s [--title-bar] URL [PEM-CERTIFICATE]\n", argv[0]);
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

    GtkWidget* window = gtk_window_new();
    GtkWidget* web_view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, NULL));
    gtk_widget_set_size_request(web_view, 1200, 800);
    if (title_bar) gtk_window_set_titlebar(GTK_WINDOW(window), gtk_header_bar_new());
    gtk_window_set_child(GTK_WINDOW(window), web_view);
    g_signal_connect_after(window, "map", G_CALLBACK(release_size_request), web_view);
    gboolean running = TRUE;
    g_signal_connect(window, "destroy", G_CALLBACK(quit), &running);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));

    while (running) g_main_context_iteration(NULL, TRUE);
    return 0;
}
