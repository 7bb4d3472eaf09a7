#include "event_hub.h"

#include <vector>

#include "json_depth.h"

namespace tallowick::shell::bridge {

bool is_valid_event_name(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::expected<EventTarget, std::string> parse_event_target(const Json& target) {
    if (target.is_null()) return EventTarget{};
    if (!target.is_object()) return std::unexpected("an event target must be an object");
    const auto kind = target.find("kind");
    if (kind == target.end() || !kind->is_string()) {
        return std::unexpected(
            "an event target needs a \"kind\": \"any\", \"window\" or \"webview\"");
    }
    const std::string& name = kind->get_ref<const std::string&>();
    if (name == "any") return EventTarget{};
    if (name != "window" && name != "webview") {
        return std::unexpected("unknown event target kind \"" + name + "\"");
    }
    const auto label = target.find("label");
    if (label == target.end() || !label->is_string()) {
        return std::unexpected("a " + name + " event target needs a \"label\"");
    }
    return EventTarget{name == "window" ? EventTarget::Kind::window : EventTarget::Kind::webview,
                       label->get<std::string>()};
}

std::uint32_t EventHub::listen(std::string event, EventTarget target, std::uint32_t handler,
                               std::string webview_label) {
    while (next_id_ == 0 || listeners_.contains(next_id_)) ++next_id_;
    const std::uint32_t id = next_id_++;
    listeners_.emplace(
        id, Listener{std::move(event), std::move(target), handler, std::move(webview_label)});
    return id;
}

void EventHub::unlisten(std::string_view event, std::uint32_t listener_id) {
    const auto found = listeners_.find(listener_id);
    if (found != listeners_.end() && found->second.event == event) listeners_.erase(found);
}

void EventHub::deliver(std::uint32_t id, const Listener& listener, const Json& payload) {
    const Json event = {{"event", listener.event}, {"id", id}, {"payload", payload}};
    host_.evaluate_script(listener.webview_label,
                          "window.ShellDispatchEvent && window.ShellDispatchEvent(" +
                              std::to_string(listener.handler) + ", " +
                              event.dump(-1, ' ', false, Json::error_handler_t::replace) + ");");
}

namespace {

std::expected<void, std::string> deliverable(const Json& payload) {
    if (json_depth_within(payload)) return {};
    return std::unexpected("the event's payload is " + nested_too_deep_text());
}

}  // namespace

std::expected<void, std::string> EventHub::emit(std::string_view event, const Json& payload) {
    if (auto allowed = deliverable(payload); !allowed) return allowed;
    // Copied first: a delivery may not change the table, but a port's evaluate_script
    // could in principle re-enter.
    std::vector<std::pair<std::uint32_t, Listener>> matching;
    for (const auto& [id, listener] : listeners_) {
        if (listener.event == event) matching.emplace_back(id, listener);
    }
    for (const auto& [id, listener] : matching) deliver(id, listener, payload);
    return {};
}

std::expected<void, std::string> EventHub::emit_to(const EventTarget& target,
                                                   std::string_view event, const Json& payload) {
    if (auto allowed = deliverable(payload); !allowed) return allowed;
    std::vector<std::pair<std::uint32_t, Listener>> matching;
    for (const auto& [id, listener] : listeners_) {
        if (listener.event != event) continue;
        if (target.kind == EventTarget::Kind::any ||
            listener.target.kind == EventTarget::Kind::any || listener.target == target) {
            matching.emplace_back(id, listener);
        }
    }
    for (const auto& [id, listener] : matching) deliver(id, listener, payload);
    return {};
}

void EventHub::document_committed(std::string_view webview_label) {
    std::erase_if(listeners_,
                  [&](const auto& entry) { return entry.second.webview_label == webview_label; });
}

bool EventHub::has_listener(std::string_view event, std::string_view window_label) const {
    for (const auto& [id, listener] : listeners_) {
        if (listener.event != event) continue;
        if (listener.target.kind == EventTarget::Kind::any) return true;
        if (listener.target.kind == EventTarget::Kind::window &&
            listener.target.label == window_label) {
            return true;
        }
    }
    return false;
}

}  // namespace tallowick::shell::bridge
