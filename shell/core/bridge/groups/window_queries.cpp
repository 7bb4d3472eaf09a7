// The window group's questions: the screen's monitors, the pointer, and how a window
// stands. The port reports facts (Host); what a page gets back, and which window or
// monitor a call means, is decided here.

#include <cmath>
#include <memory>

#include "groups.h"

namespace tallowick::shell::bridge {

Json point_json(const Point& point) { return {{"x", point.x}, {"y", point.y}}; }

Json size_json(const Size& size) { return {{"width", size.width}, {"height", size.height}}; }

Json monitor_json(const Monitor& monitor) {
    return {{"name", monitor.name},
            {"position", point_json(monitor.geometry.position)},
            {"size", size_json(monitor.geometry.size)},
            {"workArea",
             {{"position", point_json(monitor.work_area.position)},
              {"size", size_json(monitor.work_area.size)}}},
            {"scaleFactor", monitor.scale_factor}};
}

std::optional<std::size_t> monitor_at(const Monitors& monitors, double x, double y) {
    for (std::size_t index = 0; index < monitors.list.size(); ++index) {
        const Rect& area = monitors.list[index].geometry;
        const auto left = static_cast<double>(area.position.x);
        const auto top = static_cast<double>(area.position.y);
        if (x >= left && x < left + static_cast<double>(area.size.width) && y >= top &&
            y < top + static_cast<double>(area.size.height)) {
            return index;
        }
    }
    return std::nullopt;
}

std::expected<std::string, std::string> window_label_argument(const Call& call) {
    auto label = optional_text_argument(call, "label");
    if (!label) return std::unexpected(label.error());
    return label->value_or(call.caller.window_label);
}

namespace {

Json monitor_or_null(const Monitors& monitors, std::optional<std::size_t> index) {
    if (!index || *index >= monitors.list.size()) return nullptr;
    return monitor_json(monitors.list[*index]);
}

std::expected<double, std::string> coordinate_argument(const Call& call, std::string_view name) {
    auto value = any_argument(call, name);
    if (!value) return std::unexpected(value.error());
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        return std::unexpected("invalid argument \"" + std::string(name) + "\" for " +
                               std::string(call.group) + "|" + std::string(call.operation) +
                               ": expected a number");
    }
    return value->get<double>();
}

// An operation that answers from the facts of the window the call names.
using FactsAnswer = std::function<Answer(const WindowFacts&)>;
Operation window_query(Host& host, FactsAnswer answer) {
    return answer_now([&host, answer = std::move(answer)](const Call& call) -> Answer {
        auto label = window_label_argument(call);
        if (!label) return std::unexpected(label.error());
        auto facts = host.window_facts(*label);
        if (!facts) return std::unexpected(facts.error());
        return answer(*facts);
    });
}

Answer position_answer(const std::expected<Point, std::string>& position) {
    if (!position) return std::unexpected(position.error());
    return point_json(*position);
}

}  // namespace

void add_window_queries(OperationGroup& group, Host& host) {
    group["available_monitors"] = answer_now([&host](const Call&) -> Answer {
        const Monitors monitors = host.monitors();
        Json list = Json::array();
        for (const Monitor& monitor : monitors.list) list.push_back(monitor_json(monitor));
        return list;
    });
    group["primary_monitor"] = answer_now([&host](const Call&) -> Answer {
        const Monitors monitors = host.monitors();
        return monitor_or_null(monitors, monitors.primary);
    });
    group["monitor_from_point"] = answer_now([&host](const Call& call) -> Answer {
        auto x = coordinate_argument(call, "x");
        if (!x) return std::unexpected(x.error());
        auto y = coordinate_argument(call, "y");
        if (!y) return std::unexpected(y.error());
        const Monitors monitors = host.monitors();
        return monitor_or_null(monitors, monitor_at(monitors, *x, *y));
    });
    group["current_monitor"] = answer_now([&host](const Call& call) -> Answer {
        auto label = window_label_argument(call);
        if (!label) return std::unexpected(label.error());
        const Monitors monitors = host.monitors();
        auto facts = host.window_facts(*label);
        if (!facts) return std::unexpected(facts.error());
        return monitor_or_null(monitors, facts->monitor);
    });
    group["cursor_position"] = answer_now([&host](const Call&) -> Answer {
        auto position = host.cursor_position();
        if (!position) return std::unexpected(position.error());
        return point_json(*position);
    });
    group["get_all_windows"] =
        answer_now([&host](const Call&) -> Answer { return Json(host.window_labels()); });

    group["outer_position"] = window_query(
        host, [](const WindowFacts& facts) { return position_answer(facts.outer_position); });
    group["inner_position"] = window_query(
        host, [](const WindowFacts& facts) { return position_answer(facts.inner_position); });
    group["outer_size"] = window_query(
        host, [](const WindowFacts& facts) -> Answer { return size_json(facts.outer_size); });
    group["inner_size"] = window_query(
        host, [](const WindowFacts& facts) -> Answer { return size_json(facts.inner_size); });
    group["scale_factor"] =
        window_query(host, [](const WindowFacts& facts) -> Answer { return facts.scale_factor; });
    group["title"] =
        window_query(host, [](const WindowFacts& facts) -> Answer { return facts.title; });

    const std::pair<const char*, bool WindowFacts::*> flags[] = {
        {"is_always_on_top", &WindowFacts::always_on_top},
        {"is_closable", &WindowFacts::closable},
        {"is_decorated", &WindowFacts::decorated},
        {"is_enabled", &WindowFacts::enabled},
        {"is_focused", &WindowFacts::focused},
        {"is_fullscreen", &WindowFacts::fullscreen},
        {"is_maximizable", &WindowFacts::maximizable},
        {"is_maximized", &WindowFacts::maximized},
        {"is_minimizable", &WindowFacts::minimizable},
        {"is_minimized", &WindowFacts::minimized},
        {"is_resizable", &WindowFacts::resizable},
        {"is_visible", &WindowFacts::visible},
    };
    for (const auto& [name, flag] : flags) {
        group[name] =
            window_query(host, [flag](const WindowFacts& facts) -> Answer { return facts.*flag; });
    }

    // Answered when the port knows (it may ask the desktop's settings service).
    group["theme"] = [&host](Call& call) {
        auto label = window_label_argument(call);
        if (!label) {
            call.responder.answer(Reply::failure(label.error()));
            return;
        }
        if (auto facts = host.window_facts(*label); !facts) {
            call.responder.answer(Reply::failure(facts.error()));
            return;
        }
        auto responder = std::make_shared<Responder>(std::move(call.responder));
        host.theme(*label, [responder](Theme theme) {
            responder->answer(Reply::success(Json(theme == Theme::dark ? "dark" : "light")));
        });
    };
}

}  // namespace tallowick::shell::bridge
