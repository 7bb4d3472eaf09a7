#pragma once
// The shell's event system: pages listen for named events through the bridge; the shell
// and pages emit them; each delivery runs the listener's handler in its page.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "message.h"
#include "platform_host.h"

namespace tallowick::shell::bridge {

struct EventTarget {
    enum class Kind : std::uint8_t { any, window, webview };
    Kind kind = Kind::any;
    std::string label;  // for window and webview

    [[nodiscard]] static EventTarget window(std::string label) {
        return {Kind::window, std::move(label)};
    }
    friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// An event name: letters, digits, "-", "/", ":" and "_", at most 256 bytes.
[[nodiscard]] bool is_valid_event_name(std::string_view name);

// {kind: "any"} | {kind: "window", label} | {kind: "webview", label}.
[[nodiscard]] std::expected<EventTarget, std::string> parse_event_target(const Json& target);

class EventHub {
public:
    explicit EventHub(Host& host) : host_(host) {}

    // Registers a listener of `event` for the document now in `webview_label`, whose
    // handler is the page's callback `handler`. Returns the listener's identifier.
    std::uint32_t listen(std::string event, EventTarget target, std::uint32_t handler,
                         std::string webview_label);
    // Removes a listener; unknown identifiers are ignored.
    void unlisten(std::string_view event, std::uint32_t listener_id);

    // Delivers to every listener of `event`. A payload nested deeper than kMaxJsonDepth
    // (json_depth.h) reaches no listener and is the error (`the event's payload is nested
    // deeper than 256 levels`): a page could not be handed it whole. The shell's own
    // events are shallow and need no look at the answer.
    std::expected<void, std::string> emit(std::string_view event, const Json& payload);
    // Delivers to the listeners of `event` that listen for `target` or for any target;
    // refuses as emit does.
    std::expected<void, std::string> emit_to(const EventTarget& target, std::string_view event,
                                             const Json& payload);

    // The main frame of `webview_label` has a new document: its listeners are gone.
    void document_committed(std::string_view webview_label);

    // Whether a page listens for `event` raised by the window `window_label`.
    [[nodiscard]] bool has_listener(std::string_view event, std::string_view window_label) const;

private:
    struct Listener {
        std::string event;
        EventTarget target;
        std::uint32_t handler;
        std::string webview_label;
    };
    void deliver(std::uint32_t id, const Listener& listener, const Json& payload);

    Host& host_;
    std::map<std::uint32_t, Listener> listeners_;
    std::uint32_t next_id_ = 1;
};

}  // namespace tallowick::shell::bridge
