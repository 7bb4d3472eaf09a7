/*
 * Carries calls from pages to the page environment and the answers back, by two routes: requests
 * to the call scheme and messages posted from the shell's own script world. On both routes the
 * caller's labels come from a record made when the web view was connected, not from the call, and
 * the document origin is the one stored at the last committed load. Answers arrive through
 * callbacks, which keep the engine's request or reply alive until they are released. Built-in
 * content has a scheme of its own, answered at once and without regard to the caller.
 */
#include "bridge_channels.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "fatal.h"
#include "heap_return.h"
#include "page_host.h"
#include "page_scripts.h"
#include "request_origin.h"
#include "url.h"
#include "webkit_ptr.h"

namespace tallowick::shell::gtk {
namespace {

// Shared by both scheme handlers. The pointers are borrowed, so the port state and the
// configuration must stay valid for as long as the engine can call a handler.
struct SchemeContext {
    PortState* native;
    const ProductConfig* config;
};

// What a web view's callbacks need to know about it.
struct WebViewRecord {
    // Borrowed, like the configuration below; copying the record copies these pointers and the
    // caller's labels, nothing more.
    PortState* native;
    const ProductConfig* config;
    bridge::Caller caller;
};

// The name under which the record hangs on the web view object; storing it and looking it up must
// use the same one.
constexpr char kWebViewRecordKey[] = "tallowick-web-view-record";

// Gives null for a request without a web view and for a web view that was not connected here. The
// call scheme refuses both, since it could not say who is calling.
const WebViewRecord* record_of(WebKitWebView* web_view) {
    if (web_view == nullptr) return nullptr;
    return static_cast<const WebViewRecord*>(
        g_object_get_data(G_OBJECT(web_view), kWebViewRecordKey));
}

using SchemeRequestPtr = std::shared_ptr<WebKitURISchemeRequest>;

// Takes a reference of its own, so the request outlives the engine's callback. It is a shared
// pointer because the answering and the refusing callback each keep a copy; the reference goes
// with the last of them.
SchemeRequestPtr hold(WebKitURISchemeRequest* request) {
    return SchemeRequestPtr(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                            [](WebKitURISchemeRequest* r) { g_object_unref(r); });
}

// Answers a request with a status, a body and headers. The stream takes its own reference to the
// body, so the caller may let go of its bytes as soon as this returns.
void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type,
            GBytes* body, const bridge::Headers& headers) {
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
    // The length is known in full, so the engine is told it rather than left to read an unknown
    // amount.
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    if (!content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    }
    // The headers given here replace the response's own, content type included.
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!content_type.empty()) {
        soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
    }
    // Headers are appended, not replaced, so a name given twice is sent twice. A Content-Type in
    // this list would stand beside the one added above.
    for (const auto& [name, value] : headers) {
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    }
    // The response takes ownership of the headers, which is why they are not released here.
    webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Ends a request without an answer the page could read.
void finish_without_answer(WebKitURISchemeRequest* request) {
    const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "refused"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Copies the headers out of the engine's list in their order, repeated names included. A request
// without a header list gives an empty result, not an error.
bridge::Headers request_headers(WebKitURISchemeRequest* request) {
    bridge::Headers headers;
    SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
    if (soup_headers == nullptr) return headers;
    headers.reserve(16);
    soup_message_headers_foreach(
        soup_headers,
        [](const char* name, const char* value, gpointer data) {
            // The strings belong to the engine's list, so each pair is copied while it is visited.
            static_cast<bridge::Headers*>(data)->emplace_back(name, value);
        },
        &headers);
    return headers;
}

// The whole body, or nullopt when it is over the limit or cannot be read.
std::optional<std::string> request_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    // No stream means that the request has no body. That is an empty text and a success, unlike
    // the nullopt of a failed read.
    if (stream == nullptr) return body;
    // The stream is handed over with its reference, which must be dropped on each way out of the
    // loop below.
    GObjectPtr<GInputStream> owned(stream);
    char buffer[16384];
    while (true) {
        // Blocks until some bytes are there, at most 16384 at a time. Zero marks the end of the
        // body and a negative count an error.
        const gssize got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (got < 0) return std::nullopt;
        if (got == 0) return body;
        // Tested before the append, so the text does not grow past the limit. With 10 bytes left,
        // a read of 10 is kept and a read of 11 ends in nullopt.
        if (body.size() + static_cast<gsize>(got) > bridge::kMaximumMessageSize)
            return std::nullopt;
        body.append(buffer, static_cast<std::size_t>(got));
    }
}

void call_scheme_cb(WebKitURISchemeRequest* request, gpointer data) noexcept {
    auto& context = *static_cast<SchemeContext*>(data);
    note_bridge_call();
    guard_system_callback("call scheme", [&] {
        // The caller is found through the web view that made the request, so nothing the page
        // writes into its address or headers can change it.
        const WebViewRecord* record = record_of(webkit_uri_scheme_request_get_web_view(request));
        if (record == nullptr) {
            finish_without_answer(request);
            return;
        }
        const std::optional<std::string> body = request_body(request);
        // The last field says that the body was too large or unreadable. The view is empty then
        // too, and without the flag such a call would look like one with an empty body. The view
        // points into the local text above and is valid only during this callback.
        const bridge::SchemeRequest call{
            webkit_uri_scheme_request_get_http_method(request),
            webkit_uri_scheme_request_get_uri(request), request_headers(request),
            body ? std::string_view(*body) : std::string_view(), !body.has_value()};
        // The answer may come after this callback has returned, so both callbacks below hold the
        // request.
        SchemeRequestPtr held = hold(request);
        page_environment(*context.native, *context.config)
            .handle_scheme_request(
                call, record->caller,
                context.native->web_views.document_origin(record->caller.webview_label),
                [held](int status, const bridge::SchemeReply& reply) {
                    // The body is copied here, because the engine may still be reading the stream
                    // when the reply is gone.
                    const GBytesPtr bytes(g_bytes_new(reply.body.data(), reply.body.size()));
                    finish(held.get(), status, reply.content_type, bytes.get(), reply.headers);
                },
                [held] { finish_without_answer(held.get()); });
    });
}

// The content is produced and sent before the callback returns, so the request needs no extra
// reference, unlike in the call scheme.
void builtin_content_cb(WebKitURISchemeRequest* request, gpointer data) noexcept {
    auto& context = *static_cast<SchemeContext*>(data);
    guard_system_callback("built-in content scheme", [&] {
        const bridge::ContentResponse content =
            page_environment(*context.native, *context.config)
                .builtin_content(webkit_uri_scheme_request_get_uri(request));
        // These bytes are wrapped without a copy, so the body must view memory that stays valid
        // until the engine has read the stream.
        const GBytesPtr body(g_bytes_new_static(content.body.data(), content.body.size()));
        finish(request, content.status, content.content_type, body.get(), content.headers);
    });
}

// Holds the engine's reply to one message until the shell answers it. Let go unanswered
// (a message dropped unread), the engine replies with undefined, which the shell's own world
// takes as no answer at all: the page's call stays pending.
struct HeldReply {
    // Takes its own references to both objects, as the engine's are only sure to last for the
    // signal's callback.
    HeldReply(JSCContext* context, WebKitScriptMessageReply* reply)
        : context(JSC_CONTEXT(g_object_ref(context))),
          reply(webkit_script_message_reply_ref(reply)) {}
    // Not copyable: the callback shares one holder through a shared pointer, so the reply is let
    // go once, with the last user.
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;

    // Kept beside the reply because the answer's values must be made in the context the message
    // came from.
    GObjectPtr<JSCContext> context;
    ScriptMessageReplyPtr reply;
};

// Sends one of two shapes: a plain string for a text answer, or a two-element array when bytes are
// attached. Bytes that are present but empty still take the array form.
void return_reply(const HeldReply& held, const bridge::ChannelReply& answer) {
    JSCContext* context = held.context.get();
    GObjectPtr<JSCValue> value;
    if (!answer.bytes) {
        // Made from bytes with a length, so a NUL inside the text does not cut it short.
        value.reset(jsc_value_new_string_from_bytes(
            context, GBytesPtr(g_bytes_new(answer.text.data(), answer.text.size())).get()));
    } else {
        // [callback id, the bytes in base64]: the engine carries texts whole back to the page,
        // but an ArrayBuffer arrives as an empty object.
        const std::string text = bridge::base64_of(*answer.bytes);
        GObjectPtr<JSCValue> bytes(jsc_value_new_string_from_bytes(
            context, GBytesPtr(g_bytes_new(text.data(), text.size())).get()));
        // With bytes attached, the text is the callback id in digits: "42" becomes the number 42
        // at index 0. It must begin with a number, as stod throws otherwise.
        GObjectPtr<JSCValue> id(jsc_value_new_number(context, std::stod(answer.text)));
        value.reset(jsc_value_new_array(context, G_TYPE_NONE));
        jsc_value_object_set_property_at_index(value.get(), 0, id.get());
        jsc_value_object_set_property_at_index(value.get(), 1, bytes.get());
    }
    webkit_script_message_reply_return_value(held.reply.get(), value.get());
}

// The bytes a base64 text holds, read by the engine's own Uint8Array.fromBase64 where it
// has one: reading the text out as UTF-8 first costs many times more.
std::optional<bridge::Bytes> bytes_from_base64(JSCValue* text) {
    JSCContext* context = jsc_value_get_context(text);
    GObjectPtr<JSCValue> typed_arrays(jsc_context_get_value(context, "Uint8Array"));
    GObjectPtr<JSCValue> decode(jsc_value_object_get_property(typed_arrays.get(), "fromBase64"));
    // An engine without this function gives undefined here, which is no function, and the text is
    // then decoded by the shell below.
    if (jsc_value_is_function(decode.get())) {
        GObjectPtr<JSCValue> decoded(
            jsc_value_function_call(decode.get(), JSC_TYPE_VALUE, text, G_TYPE_NONE));
        // Text that is not valid base64 makes the function throw. The exception is cleared so that
        // it does not linger in the context and get taken for the failure of a later call.
        if (jsc_context_get_exception(context) != nullptr) {
            jsc_context_clear_exception(context);
            return std::nullopt;
        }
        if (!jsc_value_is_typed_array(decoded.get())) return std::nullopt;
        gsize size = 0;
        const auto* data =
            static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(decoded.get(), &size));
        // Copied, since the memory belongs to the typed array and may go with it when this
        // returns.
        return bridge::Bytes(data, data + size);
    }
    GBytesPtr utf8(jsc_value_to_string_as_bytes(text));
    gsize size = 0;
    const auto* chars = static_cast<const char*>(g_bytes_get_data(utf8.get(), &size));
    return bridge::bytes_from_base64(std::string_view(chars, size));
}

gboolean script_message_cb(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) noexcept {
    const auto& record = *static_cast<const WebViewRecord*>(data);
    note_bridge_call();
    guard_system_callback("script message", [&] {
        PortState& native = *record.native;
        // The whole text, NUL bytes included. Only the shell's own script world can post
        // here (the handler is registered for it alone), and it posts only text.
        // A call whose payload is raw bytes comes as [text, the bytes in base64].
        GObjectPtr<JSCValue> text_value(JSC_VALUE(g_object_ref(value)));
        // Stays empty for a plain text message, and also when the second element is no string or
        // cannot be decoded; the text is passed on in each case.
        std::optional<bridge::Bytes> attached;
        if (jsc_value_is_array(value)) {
            text_value.reset(jsc_value_object_get_property_at_index(value, 0));
            GObjectPtr<JSCValue> bytes_value(jsc_value_object_get_property_at_index(value, 1));
            if (jsc_value_is_string(bytes_value.get()))
                attached = bytes_from_base64(bytes_value.get());
        }
        // A view into the bytes declared next, which must therefore live until the message has
        // been handed over.
        std::string_view text;
        GBytesPtr bytes;
        // A value that is not a string leaves the text empty, and the environment still receives
        // the message and decides on the answer.
        if (jsc_value_is_string(text_value.get())) {
            bytes.reset(jsc_value_to_string_as_bytes(text_value.get()));
            gsize size = 0;
            // An empty text may have a null data pointer, so an empty string stands in for it.
            const auto* chars = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
            text = std::string_view(chars != nullptr ? chars : "", size);
        }
        // Shared, so the reply survives this callback and can be returned later. Dropping the last
        // copy unanswered leaves the page's call pending.
        auto held = std::make_shared<HeldReply>(jsc_value_get_context(value), reply);
        page_environment(native, *record.config)
            .handle_channel_message(
                text, record.caller, native.web_views.document_origin(record.caller.webview_label),
                [&native, label = record.caller.webview_label](std::string script) {
                    // The host is looked up at each delivery and the script is dropped when there
                    // is none. The label is a copy, so delivery does not depend on the record.
                    if (native.bridge.host)
                        native.bridge.host->evaluate_script(label, std::move(script));
                },
                [held](bridge::ChannelReply answer) { return_reply(*held, answer); },
                std::move(attached));
    });
    // Tells the engine that the message is taken and that no other handler need see it, even if
    // the answer is still to come.
    return TRUE;
}

void load_changed_cb(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) noexcept {
    // Until the commit the view still shows the old document, whose calls must keep their old
    // origin.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const auto& record = *static_cast<const WebViewRecord*>(data);
    guard_system_callback("load-changed", [&] {
        const char* uri = webkit_web_view_get_uri(web_view);
        const auto address = url::parse(uri != nullptr ? uri : "");
        // An address that is missing or cannot be parsed is stored as "null", so the new document
        // does not inherit the origin of the one before.
        record.native->web_views.set_document_origin(record.caller.webview_label,
                                                     address ? address->origin() : "null");
        // Comes after the origin is stored, so that anything asked about the new document already
        // finds its own origin.
        page_environment(*record.native, *record.config)
            .document_committed(record.caller.webview_label);
    });
}

// The record is freed when the web view object is finalised, which follows this signal, so its
// label can still be read here.
void web_view_destroyed_cb(GtkWidget*, gpointer data) noexcept {
    const auto& record = *static_cast<const WebViewRecord*>(data);
    record.native->web_views.remove(record.caller.webview_label);
}

}  // namespace

void register_shell_schemes(PortState& native, const ProductConfig& config,
                            WebKitWebContext* context) {
    // Later calls return here even with another context, which then gets no handlers from this
    // function.
    if (native.web_views.shell_schemes_registered) return;
    native.web_views.shell_schemes_registered = true;
    // Lives as long as the process: the context keeps the handlers.
    auto* scheme_context = new SchemeContext{&native, &config};
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Walks the list of the shell's schemes instead of naming them twice. A scheme added there
    // without a branch here stops the program at registration rather than failing when a page
    // first uses it.
    for (const std::string& scheme : ShellSchemes{}.registered) {
        if (scheme == kCallScheme) {
            webkit_web_context_register_uri_scheme(context, scheme.c_str(), &call_scheme_cb,
                                                   scheme_context, nullptr);
        } else if (scheme == kBuiltInContentScheme) {
            webkit_web_context_register_uri_scheme(context, scheme.c_str(), &builtin_content_cb,
                                                   scheme_context, nullptr);
        } else {
            fatal("the shell has no handler for its scheme \"" + scheme + "\"");
        }
        // Secure, so that HTTPS pages may fetch from it; CORS-enabled, so that the
        // answers' cross-origin allowance is honoured.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }
}

void connect_page_environment(PortState& native, const ProductConfig& config,
                              WebKitWebView* web_view, WebKitUserContentManager* content,
                              std::string label, std::string window_label) {
    bridge::PageEnvironment& environment = page_environment(native, config);
    const std::string world(bridge::kShellScriptWorld);
    // Runs in a script world of its own, so page code shares the document with it but not its
    // variables. Document start puts it ahead of the page's scripts.
    const UserScriptPtr shell_script(webkit_user_script_new_for_world(
        environment.shell_world_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr));
    webkit_user_content_manager_add_script(content, shell_script.get());
    // These go into the page's own world, in the order given, and into the top frame alone;
    // sub-frames do not get them.
    for (const std::string& source : environment.scripts()) {
        const UserScriptPtr script(
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content, script.get());
    }

    // Uses the label before the next statement moves it into the record.
    native.web_views.add(label, web_view);
    // The caller's fields are the window's label first, then the web view's; both are strings, so
    // a swap would compile unnoticed.
    auto* record = new WebViewRecord{&native, &config, {std::move(window_label), std::move(label)}};
    // The web view owns the record from here on and deletes it at its end.
    g_object_set_data_full(G_OBJECT(web_view), kWebViewRecordKey, record,
                           [](gpointer data) { delete static_cast<WebViewRecord*>(data); });

    // For the shell's own world only: neither page scripts nor sub-frames can post to it.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "shell",
                                                                           world.c_str());
    // The content manager may outlive the web view's record: it gets its own copy.
    connect_with_owned_data(content, "script-message-with-reply-received::shell",
                            &script_message_cb, std::make_unique<WebViewRecord>(*record));
    // This handler and the next borrow the record, which works because the object that emits the
    // signals also owns it.
    g_signal_connect(web_view, "load-changed", G_CALLBACK(load_changed_cb), record);
    g_signal_connect(web_view, "destroy", G_CALLBACK(web_view_destroyed_cb), record);
}

}  // namespace tallowick::shell::gtk
