/*
 * Sets up the groups of operations that pages can call and carries calls to the bridge by two
 * routes, a scheme request and a channel message. Either route compares the launch key before it
 * decodes the call, then wraps its way of replying in a Responder and hands both to the bridge,
 * where a handler may answer at once or later. Events go the other way, out through the same
 * events member that the event and tray groups are given.
 */
#include "page_environment.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "groups/groups.h"
#include "launch_key.h"
#include "page_scripts.h"
#include "product_menu.h"

namespace tallowick::shell::bridge {
namespace {

std::string current_working_directory() {
    std::string buffer(PATH_MAX, '\0');
    // getcwd reports ERANGE when the path and its NUL do not fit, so the buffer doubles and the
    // call repeats. Any other failure, such as a removed directory, gives the root.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

// The origin of the main web view's pages, which may read built-in content.
std::string front_end_origin(const ProductConfig& config) {
    return config.front_end_address.origin();
}

// The standard menu bar, for the menus pages build from it. The application is named
// after the product, as the port names it.
MenuBar standard_menu_bar(const ProductConfig& config) {
    // A menu that cannot be built becomes an empty bar, so construction goes on without it.
    auto bar = build_default_menu(config, config.product_name);
    return bar ? std::move(*bar) : MenuBar{};
}

}  // namespace

// The key is moved into bridge_, so shell_world_script_ reads it back from there. Members are
// initialised in the order of their declaration, so bridge_ has to be declared ahead of the
// script.
PageEnvironment::PageEnvironment(const ProductConfig& config, Host& host, MenuRegistry& menus,
                                 Directories directories, std::string launch_key)
    : config_(config),
      events_(host),
      app_events_(host),
      menus_(standard_menu_bar(config)),
      bridge_(config.access_rules, std::move(launch_key)),
      scripts_(page_scripts()),
      shell_world_script_(bridge::shell_world_script(bridge_.launch_key())) {
    bridge_.add_group(
        "app", app_group({config.product_name, config.version, config.identifier}, app_events_));
    bridge_.add_group("event", event_group(events_));
    bridge_.add_group("path", path_group({std::move(directories), config.identifier,
                                          &current_working_directory}));
    bridge_.add_group("resources", resources_group(resources_));
    bridge_.add_group("window", window_group(host));
    bridge_.add_group("webview", webview_group(host));
    bridge_.add_group("image", image_group(host, resources_));
    bridge_.add_group("menu", menu_group(host, resources_, menus_, menus));
    // The handler captures this, so the environment must stay at one address while menus_ can
    // still call it.
    menus_.set_activation_handler([this](const PageMenuNode& item) {
        events_.emit(kMenuItemActivated, Json{{"id", item.id()}});
    });
    bridge_.add_group("tray", tray_group(host, resources_, events_, menus_,
                                         {config.product_name, config.identifier}));
}

void PageEnvironment::handle_scheme_request(const SchemeRequest& request, const Caller& caller,
                                            std::string_view document_origin, SendSchemeReply send,
                                            std::function<void()> drop) {
    const std::string* origin_header = find_header(request.headers, "Origin");
    const std::string page_origin = origin_header != nullptr ? *origin_header : "null";
    // A preflight gets headers only and ends here, ahead of the launch key check, without reaching
    // the bridge.
    if (request.method == "OPTIONS") {
        send(204, SchemeReply{"", "", call_scheme_preflight_headers(page_origin)});
        return;
    }
    // The lambda captures send and page_origin by copy because the answer may come after this
    // function has returned. A failed call is sent with status 200 too; the failure is in the
    // encoded reply.
    Responder responder(
        [send, page_origin](Reply reply) { send(200, encode_scheme_reply(reply, page_origin)); },
        std::move(drop));
    // The launch key first: without it nothing about the request is looked at.
    if (!launch_keys_equal(bridge_.launch_key(), scheme_request_launch_key(request))) {
        responder.drop();
        return;
    }
    if (request.body_too_large) {
        responder.answer(Reply::failure("the call's payload is too large"));
        return;
    }
    auto message = decode_scheme_request(request);
    if (!message) {
        const DecodeError& error = message.error();
        responder.answer(Reply::failure(error.refusal ? error.message
                                                      : "malformed bridge call: " + error.message));
        return;
    }
    bridge_.handle(*message, caller, document_origin, std::move(responder));
}

void PageEnvironment::handle_channel_message(std::string_view text, const Caller& caller,
                                             std::string_view document_origin,
                                             RunInPage run_in_page, ReplyToPage reply,
                                             std::optional<Bytes> attached) {
    // The length and the launch key first: a text that fails either is dropped unread.
    if (text.size() > kMaximumChannelText) return;
    const auto envelope = open_channel_envelope(text);
    if (!envelope || !launch_keys_equal(bridge_.launch_key(), envelope->launch_key)) return;
    // The key has matched by now, so the page is told. It is told in the console because the
    // message, and with it the callbacks, is not decoded yet.
    if (envelope->message.size() > kMaximumMessageSize ||
        (attached && attached->size() > kMaximumMessageSize)) {
        run_in_page(console_error_script("malformed bridge message: larger than 64 MiB"));
        return;
    }
    auto message = decode_channel_message(envelope->message);
    if (!message) {
        const DecodeError& error = message.error();
        if (error.refusal && error.error_callback) {
            // Only the error callback is known at this point, so it is passed for both.
            reply(channel_reply(*error.error_callback, *error.error_callback,
                                Reply::failure(error.message)));
        } else {
            run_in_page(console_error_script("malformed bridge message: " + error.message));
        }
        return;
    }
    // The decoder gets only the inner message, so the key and origin are filled in from the
    // envelope before the bridge sees it.
    message->launch_key = envelope->launch_key;
    message->origin = envelope->origin;
    // Attached bytes replace whatever payload the text carried.
    if (attached) message->payload = std::move(*attached);
    // Copied out because the reply lambda may run after message is gone.
    const std::uint32_t callback = message->callback;
    const std::uint32_t error = message->error;
    Responder responder([reply = std::move(reply), callback,
                         error](Reply answer) { reply(channel_reply(callback, error, answer)); },
                        [] {});
    bridge_.handle(*message, caller, document_origin, std::move(responder));
}

ContentResponse PageEnvironment::builtin_content(std::string_view uri) const {
    return serve_builtin_content(config_.assets, uri, front_end_origin(config_));
}

void PageEnvironment::document_committed(std::string_view webview_label) {
    events_.document_committed(webview_label);
    app_events_.document_committed(webview_label);
    resources_.document_committed(webview_label);
}

bool PageEnvironment::hold_close_request(std::string_view window_label) {
    // False means events_ has no listener for this window and nothing was sent; true is returned
    // only after the event has been emitted.
    if (!events_.has_listener(kWindowCloseRequested, window_label)) return false;
    window_event(window_label, kWindowCloseRequested);
    return true;
}

void PageEnvironment::window_event(std::string_view window_label, std::string_view event,
                                   const Json& payload) {
    events_.emit_to(EventTarget::window(std::string(window_label)), event, payload);
}

}  // namespace tallowick::shell::bridge
