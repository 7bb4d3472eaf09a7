#include "system_quit.h"

// GLib's Unix-only API: the signals below exist on every Unix this port builds for. The
// macOS port ends on the system's terminate request instead and has no such file.
#include <glib-unix.h>

#include <csignal>

namespace tallowick::shell::gtk {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

// Exactly what the Quit command does: ends the run loop, with no close request.
gboolean quit_cb(gpointer application) noexcept {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_CONTINUE;  // a repeated signal while quitting changes nothing
}

}  // namespace

SystemQuit::SystemQuit(GApplication* application) {
    static_assert(kQuitSignals.size() == std::tuple_size_v<decltype(sources_)>);
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        sources_[i] = g_unix_signal_add(kQuitSignals[i], &quit_cb, application);
    }
}

SystemQuit::~SystemQuit() {
    for (guint source : sources_) {
        if (source != 0) g_source_remove(source);
    }
}

}  // namespace tallowick::shell::gtk
