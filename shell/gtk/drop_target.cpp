#include "drop_target.h"

#include <memory>
#include <string_view>
#include <vector>

#include "drag_events.h"
#include "fatal.h"
#include "gobject_ptr.h"

namespace tallowick::shell::gtk {
namespace {

// One drag at a time. The dragged files' paths are read while the drag is still over the
// view; events wait for them so that the page sees entered, over..., dropped in order.
struct DropState {
    DropState() : cancellable(g_cancellable_new()) {}
    DropState(const DropState&) = delete;
    DropState& operator=(const DropState&) = delete;
    // A read still on its way when the view goes must not reach this state.
    ~DropState() { g_cancellable_cancel(cancellable.get()); }

    PageBridge* page_bridge = nullptr;
    std::string window_label;
    GtkWidget* view = nullptr;

    GdkDrop* drop = nullptr;  // the drag now over the view (not owned)
    unsigned generation = 0;  // a new drag makes pending reads stale
    bool paths_known = false;
    bool entered_raised = false;
    bool dropped = false;  // the drop waits for the paths
    std::vector<std::string> paths;
    double enter_x = 0, enter_y = 0;
    double last_x = 0, last_y = 0;
    GObjectPtr<GCancellable> cancellable;  // cancelled with the state
};

void raise(DropState& state, std::string_view event, const nlohmann::json& payload) {
    if (state.page_bridge->environment) {
        state.page_bridge->environment->window_event(state.window_label, event, payload);
    }
}

int scale(const DropState& state) { return gtk_widget_get_scale_factor(state.view); }

// Raises what waited for the paths: drag-entered, then the drop if it came meanwhile.
void paths_ready(DropState& state) {
    state.paths_known = true;
    if (!state.entered_raised) {
        state.entered_raised = true;
        raise(state, engine::kDragEntered,
              engine::drag_payload(state.paths, state.enter_x, state.enter_y, scale(state)));
    }
    if (state.dropped && state.drop != nullptr) {
        raise(state, engine::kDragDropped,
              engine::drag_payload(state.paths, state.last_x, state.last_y, scale(state)));
        gdk_drop_finish(state.drop, GDK_ACTION_COPY);
        state.drop = nullptr;
    }
}

struct PendingRead {
    DropState* state;  // only while `cancellable` is not cancelled
    unsigned generation;
    GObjectPtr<GCancellable> cancellable;
};

void file_list_read_cb(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
    guard_system_callback("read files", [&] {
        GErrorPtr error;
        const GValue* value =
            gdk_drop_read_value_finish(GDK_DROP(source), result, GErrorOut(error));
        if (g_cancellable_is_cancelled(pending->cancellable.get())) return;  // the view went
        DropState& state = *pending->state;
        if (pending->generation != state.generation) return;  // a later drag
        state.paths.clear();
        if (value != nullptr && G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
            auto* files = static_cast<GSList*>(g_value_get_boxed(value));
            for (GSList* item = files; item != nullptr; item = item->next) {
                GCharPtr path(g_file_get_path(G_FILE(item->data)));
                if (path) state.paths.emplace_back(path.get());
            }
        }
        paths_ready(state);
    });
}

gboolean accept_cb(GtkDropTargetAsync*, GdkDrop*, gpointer) noexcept { return TRUE; }

GdkDragAction drag_enter_cb(GtkDropTargetAsync*, GdkDrop* drop, double x, double y,
                            gpointer data) noexcept {
    guard_system_callback("drag-enter", [&] {
        DropState& state = *static_cast<DropState*>(data);
        ++state.generation;
        state.drop = drop;
        state.paths.clear();
        state.paths_known = false;
        state.entered_raised = false;
        state.dropped = false;
        state.enter_x = state.last_x = x;
        state.enter_y = state.last_y = y;
        if (gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST)) {
            // Released when the GdkDrop is done with the read. The state (owned by the
            // controller, which the view keeps) cancels the read if it goes first.
            GCancellable* cancellable = state.cancellable.get();
            gdk_drop_read_value_async(
                drop, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, cancellable, &file_list_read_cb,
                new PendingRead{
                    &state, state.generation,
                    GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable)))});
        } else {
            paths_ready(state);  // not files: no paths
        }
    });
    return GDK_ACTION_COPY;
}

GdkDragAction drag_motion_cb(GtkDropTargetAsync*, GdkDrop*, double x, double y,
                             gpointer data) noexcept {
    guard_system_callback("drag-motion", [&] {
        DropState& state = *static_cast<DropState*>(data);
        state.last_x = x;
        state.last_y = y;
        if (state.entered_raised) {
            raise(state, engine::kDragOver, engine::drag_over_payload(x, y, scale(state)));
        }
    });
    return GDK_ACTION_COPY;
}

void drag_leave_cb(GtkDropTargetAsync*, GdkDrop*, gpointer data) noexcept {
    guard_system_callback("drag-leave", [&] {
        DropState& state = *static_cast<DropState*>(data);
        // A drop ends the drag; GTK reports a leave after it too, which is not the page's.
        if (state.dropped) return;
        ++state.generation;
        state.drop = nullptr;
        if (state.entered_raised) raise(state, engine::kDragLeft, nullptr);
        state.entered_raised = false;
    });
}

gboolean drop_cb(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) noexcept {
    guard_system_callback("drop", [&] {
        DropState& state = *static_cast<DropState*>(data);
        state.drop = drop;
        state.dropped = true;
        state.last_x = x;
        state.last_y = y;
        if (state.paths_known) paths_ready(state);
    });
    return TRUE;
}

}  // namespace

void connect_drop_target(PageBridge& page_bridge, WebKitWebView* web_view,
                         std::string window_label) {
    // Any format and any action: the controller runs before the engine's own drop target
    // (capture phase) and accepts every drag, so the engine's never sees one.
    GtkDropTargetAsync* target = gtk_drop_target_async_new(
        nullptr, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
    auto* state = new DropState;
    state->page_bridge = &page_bridge;
    state->window_label = std::move(window_label);
    state->view = GTK_WIDGET(web_view);
    g_object_set_data_full(G_OBJECT(target), "tallowick-drop-state", state,
                           [](gpointer data) { delete static_cast<DropState*>(data); });
    g_signal_connect(target, "accept", G_CALLBACK(accept_cb), state);
    g_signal_connect(target, "drag-enter", G_CALLBACK(drag_enter_cb), state);
    g_signal_connect(target, "drag-motion", G_CALLBACK(drag_motion_cb), state);
    g_signal_connect(target, "drag-leave", G_CALLBACK(drag_leave_cb), state);
    g_signal_connect(target, "drop", G_CALLBACK(drop_cb), state);
    gtk_widget_add_controller(GTK_WIDGET(web_view), GTK_EVENT_CONTROLLER(target));
}

}  // namespace tallowick::shell::gtk
