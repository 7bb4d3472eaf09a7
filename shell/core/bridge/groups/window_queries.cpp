// The window group's questions: the screen's monitors, the pointer, and how a window
// stands. The port reports facts (Host); what a page gets back, and which window or
// monitor a call means, is decided here.

#include <memory>

#include "groups.h"

namespace tallowick::shell::bridge {

// Also builds the web view group's position answer, so changing a key here changes what pages read
// from both groups.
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

// Left and top edges belong to a monitor, right and bottom edges do not, so a point on the seam of
// two neighbours matches just one. With two 1920 wide monitors at x 0 and 1920, x = 1920 fails `x
// < 0 + 1920` for index 0 and matches index 1. Where areas overlap, as with mirrored screens, the
// first in the list wins; a point in a gap, or an empty list, gives nullopt.
std::optional<std::size_t> monitor_at(const Monitors& monitors, double x, double y) {
    for (std::size_t index = 0; index < monitors.list.size(); ++index) {
        const Rect& area = monitors.list[index].geometry;
        // Working in double keeps fractions of the point (1919.5 is still on a monitor that ends
        // at 1920) and keeps the sum of position and size out of integer arithmetic, where it
        // could overflow.
        const auto left = static_cast<double>(area.position.x);
        const auto top = static_cast<double>(area.position.y);
        if (x >= left && x < left + static_cast<double>(area.size.width) && y >= top &&
            y < top + static_cast<double>(area.size.height)) {
            return index;
        }
    }
    return std::nullopt;
}

// The label is not checked here: an error for it comes from the Host lookup made with it. The
// result is an owned string, so it does not depend on `call` or `args` afterwards.
std::string window_label(const Call& call, const Args& args) {
    return args.optional_text("label").value_or(call.caller.window_label);
}

namespace {

// An index past the end counts as no monitor: index 2 with two monitors listed, or index 0 with
// none, answers null instead of reading outside the list.
Json monitor_or_null(const Monitors& monitors, std::optional<std::size_t> index) {
    if (!index || *index >= monitors.list.size()) return nullptr;
    return monitor_json(monitors.list[*index]);
}

// An operation that answers from the facts of the window the call names.
template <Answer (*Read)(const WindowFacts&)>
Answer from_facts(Host& host, const Call& call, const Args& args) {
    // If the lookup fails, its error becomes the answer and `Read` is not called, so the readers
    // below can rely on having facts. `Read` is a template argument, not a captured value, which
    // lets each instance be a plain function that fits a row's `answer`.
    TRY_ASSIGN(facts, host.window_facts(window_label(call, args)));
    return Read(facts);
}

// Turns a bool field into a reader for from_facts: `from_facts<flag<&WindowFacts::visible>>` looks
// up the window and answers its `visible`.
template <bool WindowFacts::*Flag>
Answer flag(const WindowFacts& facts) {
    return facts.*Flag;
}

// A position is a Result of its own inside the facts, so a window whose position is unknown can
// still answer its size or title; only the position question fails.
Answer position_answer(const Result<Point>& position) {
    if (!position) return std::unexpected(position.error());
    return point_json(*position);
}

Answer outer_position(const WindowFacts& facts) { return position_answer(facts.outer_position); }
Answer inner_position(const WindowFacts& facts) { return position_answer(facts.inner_position); }
Answer outer_size(const WindowFacts& facts) { return size_json(facts.outer_size); }
Answer inner_size(const WindowFacts& facts) { return size_json(facts.inner_size); }
Answer scale_factor(const WindowFacts& facts) { return facts.scale_factor; }
Answer title(const WindowFacts& facts) { return facts.title; }

// A question about one window: {label?}.
OperationRow<Host> facts_row(std::string_view name, std::string_view result,
                             std::string_view result_type, OperationRow<Host>::AnswerNow answer,
                             Listing listing = Listing::own_row) {
    return {.name = name,
            .args = {arg::optional_text("label")},
            .result = result,
            .result_type = result_type,
            .answer = answer,
            .listing = listing};
}

// Answered when the port knows (it may ask the desktop's settings service).
void theme(Host& host, Call& call, const Args& args) {
    const std::string label = window_label(call, args);
    // Looked up only for the error: a label the Host cannot resolve is answered at once, while
    // `call` still holds its responder. The facts themselves are not used.
    if (auto facts = host.window_facts(label); !facts) {
        call.responder.answer(Reply::failure(facts.error()));
        return;
    }
    // The answer may come after this function has returned, so the responder is moved out of
    // `call` and shared with the callback. From here on `call.responder` must not be used.
    auto responder = std::make_shared<Responder>(std::move(call.responder));
    host.theme(label, [responder](Theme theme) {
        // Any value other than Theme::dark is answered as "light".
        responder->answer(Reply::success(Json(theme == Theme::dark ? "dark" : "light")));
    });
}

}  // namespace

// Builds a fresh table on each call and returns it by value; the window group moves the rows into
// the table it keeps.
OperationTable<Host> window_query_rows() {
    OperationTable<Host> rows = {
        {.name = "available_monitors",
         .result = "the monitors, each `{name, position: {x, y}, size: {width, height}, "
                   "workArea: {position, size}, scaleFactor}`. `workArea` is the monitor less "
                   "the desktop's panels on X11; on Wayland, which does not tell applications "
                   "where panels are, it is the whole monitor",
         .result_type = "Monitor[]",
         .answer = [](Host& host, const Call&, const Args&) -> Answer {
             // Starts as an array so that a desktop with no monitors answers `[]` and not null.
             Json list = Json::array();
             for (const Monitor& monitor : host.monitors().list) {
                 list.push_back(monitor_json(monitor));
             }
             return list;
         }},
        {.name = "primary_monitor",
         .result = "a monitor record: the one X11 marks primary (on Wayland the first listed)",
         .result_type = "Monitor | null",
         .answer = [](Host& host, const Call&, const Args&) -> Answer {
             // Kept in a local so that the primary index and the list it points into come from the
             // same reading.
             const Monitors monitors = host.monitors();
             return monitor_or_null(monitors, monitors.primary);
         }},
        {.name = "current_monitor",
         .args = {arg::optional_text("label")},
         .result = "the monitor the window is on, or `null` when not shown",
         .result_type = "Monitor | null",
         .answer = [](Host& host, const Call& call, const Args& args) -> Answer {
             const Monitors monitors = host.monitors();
             // The facts are a second reading, after the monitors; if the list changed in between,
             // monitor_or_null still refuses an index outside it, though not one that now means
             // another monitor.
             TRY_ASSIGN(facts, host.window_facts(window_label(call, args)));
             return monitor_or_null(monitors, facts.monitor);
         }},
        {.name = "monitor_from_point",
         .args = {arg::number("x"), arg::number("y")},
         .arguments_note = " (numbers, physical pixels on the screen)",
         .result = "the monitor whose area holds the point, or `null`",
         .result_type = "Monitor | null",
         .answer = [](Host& host, const Call&, const Args& args) -> Answer {
             const Monitors monitors = host.monitors();
             return monitor_or_null(monitors,
                                    monitor_at(monitors, args.number("x"), args.number("y")));
         }},
        {.name = "cursor_position",
         .result = "`{x, y}`: the pointer on the screen; error on Wayland, which does not tell "
                   "applications",
         .result_type = "Point",
         .answer = [](Host& host, const Call&, const Args&) -> Answer {
             // Where the pointer's position cannot be told, the Host's error goes to the page, as
             // for window positions.
             return position_answer(host.cursor_position());
         }},
        {.name = "get_all_windows",
         .result = "the window labels: `[\"main\"]`",
         .result_type = "string[]",
         .answer = [](Host& host, const Call&, const Args&) -> Answer {
             return Json(host.window_labels());
         }},
        facts_row("outer_position",
                  "`{x, y}` on the screen: the window frame's top-left corner; error on "
                  "Wayland, which does not tell applications where their windows are",
                  "Point", from_facts<&outer_position>),
        facts_row("inner_position",
                  "`{x, y}` on the screen: the top-left corner of the window's contents (below "
                  "the title bar and menu bar); error on Wayland, as `outer_position`",
                  "Point", from_facts<&inner_position>),
        facts_row("outer_size",
                  "`{width, height}`: the window frame with its title bar. The frame excludes "
                  "the invisible border (resize area or shadow) GTK keeps around it, which the "
                  "X window includes",
                  "Size", from_facts<&outer_size>),
        facts_row("inner_size",
                  "`{width, height}`: the window's contents (the 1200 x 800 area the web view "
                  "fills)",
                  "Size", from_facts<&inner_size>),
        facts_row("scale_factor",
                  "the window's scale factor (physical pixels per logical pixel), e.g. `1`; on "
                  "Wayland the output's own, also a fraction such as `1.5` (see [fractional "
                  "scales](#fractional-scales-on-wayland))",
                  "number", from_facts<&scale_factor>),
        {.name = "theme",
         .args = {arg::optional_text("label")},
         .result = "`\"light\"` or `\"dark\"`: a theme forced on the program (`GTK_THEME`, e.g. "
                   "`Adwaita:dark`) by its variant; otherwise the desktop's colour-scheme "
                   "preference (the settings portal's `org.freedesktop.appearance` "
                   "`color-scheme` on the session bus); with no preference or no portal, GTK's "
                   "dark-theme setting and theme name. The page's `prefers-color-scheme` "
                   "follows the same answer",
         .result_type = "\"light\" | \"dark\"",
         .answer_later = &theme},
        facts_row("title", "the window's title", "string", from_facts<&title>),
        facts_row("is_always_on_top",
                  "`true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no "
                  "separate switch), `is_minimizable` is always `true` (the window manager "
                  "decides), `is_always_on_top` is what the window manager reports (on X11 its "
                  "`_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are "
                  "always `false`: compositors tell applications neither",
                  "boolean", from_facts<flag<&WindowFacts::always_on_top>>),
    };
    // Each name is paired with the reader of its own field; a wrong pairing would still compile,
    // since all the readers have the same type.
    const std::pair<std::string_view, OperationRow<Host>::AnswerNow> flags[] = {
        {"is_closable", from_facts<flag<&WindowFacts::closable>>},
        {"is_decorated", from_facts<flag<&WindowFacts::decorated>>},
        {"is_enabled", from_facts<flag<&WindowFacts::enabled>>},
        {"is_focused", from_facts<flag<&WindowFacts::focused>>},
        {"is_fullscreen", from_facts<flag<&WindowFacts::fullscreen>>},
        {"is_maximizable", from_facts<flag<&WindowFacts::maximizable>>},
        {"is_maximized", from_facts<flag<&WindowFacts::maximized>>},
        {"is_minimizable", from_facts<flag<&WindowFacts::minimizable>>},
        {"is_minimized", from_facts<flag<&WindowFacts::minimized>>},
        {"is_resizable", from_facts<flag<&WindowFacts::resizable>>},
        {"is_visible", from_facts<flag<&WindowFacts::visible>>},
    };
    for (const auto& [name, answer] : flags) {
        // These rows carry no result text and are listed with the row before them, so the loop
        // must come right after `is_always_on_top`, whose text covers them. A row added in between
        // would take them over in the documentation.
        rows.push_back(facts_row(name, "", "boolean", answer, Listing::with_previous));
    }
    return rows;
}

}  // namespace tallowick::shell::bridge
