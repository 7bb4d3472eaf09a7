/* The baseline for the bridge benchmark: the engine's own channels with nothing of ours on
 * them. A scheme handler ("bench-raw") answers every request with a small JSON text, its
 * content type, the status header and the cross-origin allowance, as the shell's call
 * scheme does; a script message handler ("raw") answers by running a callback in the
 * page, as the shell's message channel does; a second one ("rawreply") answers with the
 * message's reply.
 * Usage: bare_channels URL [PEM-CERTIFICATE] (trusted for the URL's host). */
#include <gtk/gtk.h>
#include <webkit/webkit.h>

static const char kAnswer[] = "\"0.1.0\"";

static void scheme_cb(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = in ? soup_message_headers_get_one(in, "Origin") : NULL;
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (body) {
        char buffer[4096];
        while (g_input_stream_read(body, buffer, sizeof buffer, NULL, NULL) > 0) {
        }
        g_object_unref(body);
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(kAnswer, sizeof kAnswer - 1, NULL);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof kAnswer - 1);
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(out, "Content-Type", "application/json");
    soup_message_headers_append(out, "Tallowick-Status", "ok");
    soup_message_headers_append(out, "Access-Control-Allow-Origin", origin ? origin : "null");
    soup_message_headers_append(out, "Access-Control-Expose-Headers", "Tallowick-Status");
    webkit_uri_scheme_response_set_http_headers(response, out);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

static void message_cb(WebKitUserContentManager* content, JSCValue* value, gpointer web_view) {
    (void)content;
    char* id = jsc_value_to_string(value);
    char* script = g_strdup_printf("window.rawAnswer(%s, %s);", id, kAnswer);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(web_view), script, -1, NULL, NULL, NULL,
                                        NULL, NULL);
    g_free(script);
    g_free(id);
}

static gboolean reply_cb(WebKitUserContentManager* content, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer data) {
    (void)content;
    (void)value;
    (void)data;
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "0.1.0");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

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
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bench-raw", scheme_cb, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bench-raw");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench-raw");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    GtkWidget* window = gtk_window_new();
    GtkWidget* web_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                                  "user-content-manager", content, NULL));
    webkit_user_content_manager_register_script_message_handler(content, "raw", NULL);
    g_signal_connect(content, "script-message-received::raw", G_CALLBACK(message_cb), web_view);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "rawreply",
                                                                           NULL);
    g_signal_connect(content, "script-message-with-reply-received::rawreply", G_CALLBACK(reply_cb),
                     NULL);
    gtk_widget_set_size_request(web_view, 1200, 800);
    gtk_window_set_child(GTK_WINDOW(window), web_view);
    gboolean running = TRUE;
    g_signal_connect(window, "destroy", G_CALLBACK(quit), &running);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));

    while (running) g_main_context_iteration(NULL, TRUE);
    return 0;
}
