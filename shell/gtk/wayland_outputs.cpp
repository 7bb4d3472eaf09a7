#include "wayland_outputs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output_scale.h"

#if defined(GDK_WINDOWING_WAYLAND) && defined(TALLOWICK_HAVE_WAYLAND)
#define TALLOWICK_USE_WAYLAND 1
#include <gdk/wayland/gdkwayland.h>
#include <glib-unix.h>
#include <wayland-client.h>
#else
#define TALLOWICK_USE_WAYLAND 0
#endif

namespace tallowick::shell::gtk {
namespace {

#if TALLOWICK_USE_WAYLAND

// One wl_output as its events describe it.
struct Output {
    std::uint32_t global = 0;
    wl_output* proxy = nullptr;
    std::string name;  // wl_output 4 and later
    int x = 0;
    int y = 0;
    bool turned = false;
    std::optional<bridge::OutputMode> mode;
};

// The outputs of the default display, read on a connection of the port's own to the same
// compositor: the compositor tells a client that binds an output twice of its surfaces
// entering it twice, which GDK does not expect, so GDK's connection binds them alone.
// Kept for the life of the process, as the display is; its events are read as they come.
struct Outputs {
    wl_display* connection = nullptr;
    wl_registry* registry = nullptr;
    std::vector<std::unique_ptr<Output>> list;
};

void geometry_cb(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                 const char*, const char*, int32_t transform) {
    auto& output = *static_cast<Output*>(data);
    output.x = x;
    output.y = y;
    // The quarter turns, mirrored or not, are the odd transforms.
    output.turned = (transform % 2) != 0;
}

void mode_cb(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto& output = *static_cast<Output*>(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) output.mode = bridge::OutputMode{width, height};
}

void done_cb(void*, wl_output*) {}
void scale_cb(void*, wl_output*, int32_t) {}

void name_cb(void* data, wl_output*, const char* name) {
    static_cast<Output*>(data)->name = name != nullptr ? name : "";
}

void description_cb(void*, wl_output*, const char*) {}

constexpr wl_output_listener kOutputListener = {geometry_cb, mode_cb, done_cb,
                                                scale_cb,    name_cb, description_cb};

void global_cb(void* data, wl_registry* registry, uint32_t global, const char* interface,
               uint32_t version) {
    if (std::strcmp(interface, wl_output_interface.name) != 0) return;
    auto& outputs = *static_cast<Outputs*>(data);
    auto output = std::make_unique<Output>();
    output->global = global;
    output->proxy = static_cast<wl_output*>(
        wl_registry_bind(registry, global, &wl_output_interface, std::min(version, 4U)));
    wl_output_add_listener(output->proxy, &kOutputListener, output.get());
    outputs.list.push_back(std::move(output));
}

void global_remove_cb(void* data, wl_registry*, uint32_t global) {
    auto& outputs = *static_cast<Outputs*>(data);
    std::erase_if(outputs.list, [&](const std::unique_ptr<Output>& output) {
        if (output->global != global) return false;
        if (wl_output_get_version(output->proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output->proxy);
        } else {
            wl_output_destroy(output->proxy);
        }
        return true;
    });
}

constexpr wl_registry_listener kRegistryListener = {global_cb, global_remove_cb};

gboolean readable_cb(gint, GIOCondition condition, gpointer data) noexcept {
    auto& outputs = *static_cast<Outputs*>(data);
    if ((condition & G_IO_IN) == 0 || wl_display_dispatch(outputs.connection) < 0) {
        // The compositor has gone: the outputs are as they were last told.
        return G_SOURCE_REMOVE;
    }
    // Binds outputs that have just appeared.
    wl_display_flush(outputs.connection);
    return G_SOURCE_CONTINUE;
}

// The default display's outputs; null on another display, or where the compositor
// cannot be reached a second time.
const Outputs* wayland_outputs(GdkDisplay* display) {
    static Outputs* outputs = nullptr;
    static GdkDisplay* bound = nullptr;
    if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) return nullptr;
    if (bound == nullptr) {
        bound = display;
        wl_display* connection = wl_display_connect(gdk_display_get_name(display));
        if (connection == nullptr) return nullptr;
        outputs = new Outputs;
        outputs->connection = connection;
        outputs->registry = wl_display_get_registry(connection);
        wl_registry_add_listener(outputs->registry, &kRegistryListener, outputs);
        // The outputs, then their descriptions.
        wl_display_roundtrip(connection);
        wl_display_roundtrip(connection);
        g_unix_fd_add(wl_display_get_fd(connection), G_IO_IN, &readable_cb, outputs);
    }
    return display == bound ? outputs : nullptr;
}

// The output that is `monitor`: by name where the compositor names its outputs, else by
// position (both GDK and the outputs' geometry are in the compositor's logical space).
const Output* output_of(const Outputs& outputs, GdkMonitor* monitor) {
    const char* connector = gdk_monitor_get_connector(monitor);
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    for (const auto& output : outputs.list) {
        if (connector != nullptr && !output->name.empty() && output->name == connector) {
            return output.get();
        }
    }
    for (const auto& output : outputs.list) {
        if (output->name.empty() && output->x == geometry.x && output->y == geometry.y) {
            return output.get();
        }
    }
    return nullptr;
}

#endif

}  // namespace

double monitor_scale(GdkMonitor* monitor) {
    if (monitor == nullptr) return 1;
    const int whole = gdk_monitor_get_scale_factor(monitor);
#if TALLOWICK_USE_WAYLAND
    if (const Outputs* outputs = wayland_outputs(gdk_monitor_get_display(monitor))) {
        if (const Output* output = output_of(*outputs, monitor); output && output->mode) {
            GdkRectangle geometry{};
            gdk_monitor_get_geometry(monitor, &geometry);
            bridge::OutputMode mode = *output->mode;
            mode.turned = output->turned;
            return bridge::output_scale(geometry.width, geometry.height, mode, whole);
        }
    }
#endif
    return whole;
}

}  // namespace tallowick::shell::gtk
