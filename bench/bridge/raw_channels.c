#include "raw_channels.h"

#include <gtk/gtk.h>
#include <stdlib.h>

static const char kAnswer[] = "\"0.1.0\"";

typedef struct {
    WebKitUserContentManager* content;
    WebKitWebView* web_view;
} MessageTarget;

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

void raw_channels_register_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, "bench-raw", scheme_cb, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bench-raw");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench-raw");
}

static WebKitWebView* find_web_view(GtkWidget* widget, WebKitUserContentManager* content) {
    if (WEBKIT_IS_WEB_VIEW(widget) &&
        webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(widget)) == content) {
        return WEBKIT_WEB_VIEW(widget);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child)) {
        WebKitWebView* found = find_web_view(child, content);
        if (found) return found;
    }
    return NULL;
}

static WebKitWebView* target_web_view(MessageTarget* target) {
    if (target->web_view) return target->web_view;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !target->web_view; item = item->next) {
        target->web_view = find_web_view(GTK_WIDGET(item->data), target->content);
    }
    g_list_free(windows);
    return target->web_view;
}

static void message_cb(WebKitUserContentManager* content, JSCValue* value, gpointer data) {
    (void)content;
    WebKitWebView* web_view = target_web_view(data);
    if (!web_view) return;
    /* The message is the call's number, and padding after it when a page sends a message of
     * some size. */
    char* id = jsc_value_to_string(value);
    char* script = g_strdup_printf("window.rawAnswer(%lu, %s);", strtoul(id, NULL, 10), kAnswer);
    webkit_web_view_evaluate_javascript(web_view, script, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(script);
    g_free(id);
}

static gboolean reply_cb(WebKitUserContentManager* content, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer data) {
    (void)content;
    (void)data;
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "0.1.0");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

void raw_channels_add_handlers(WebKitUserContentManager* content, WebKitWebView* web_view) {
    /* Lives as long as the process, as the content manager does. */
    MessageTarget* target = g_new0(MessageTarget, 1);
    target->content = content;
    target->web_view = web_view;
    webkit_user_content_manager_register_script_message_handler(content, "raw", NULL);
    g_signal_connect(content, "script-message-received::raw", G_CALLBACK(message_cb), target);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "rawreply",
                                                                           NULL);
    g_signal_connect(content, "script-message-with-reply-received::rawreply", G_CALLBACK(reply_cb),
                     NULL);
}
