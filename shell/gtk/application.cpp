// The application object and its event loop (GtkApplication).
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "fatal.h"
#include "gobject_ptr.h"
#include "menu_bar.h"
#include "native_app.h"
#include "port.h"

namespace tallowick::shell::port {
namespace {

struct EventLoop {
    const ProductConfig& config;
    Launch& launch;
    NativeApp native;
    std::optional<App> app;
};

void quit_cb(GSimpleAction*, GVariant*, gpointer application) noexcept {
    // Ends the loop at once: windows get no close request.
    g_application_quit(G_APPLICATION(application));
}

void install_quit_action(GtkApplication* application) {
    gtk::GObjectPtr<GSimpleAction> quit(g_simple_action_new("quit", nullptr));
    g_signal_connect(quit.get(), "activate", G_CALLBACK(quit_cb), application);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(quit.get()));
    const char* const accelerators[] = {"<Primary>q", nullptr};
    gtk_application_set_accels_for_action(application, "app.quit", accelerators);
}

// Runs in the primary instance only, before the first activation.
void startup_cb(GApplication* application, gpointer) noexcept {
    guard_system_callback("startup", [&] {
        gtk::install_menu_bar(GTK_APPLICATION(application));
        install_quit_action(GTK_APPLICATION(application));
    });
}

// The first activation launches; a later one (the program started again while this
// instance runs) is a reopen request.
void activate_cb(GApplication*, gpointer data) noexcept {
    auto& loop = *static_cast<EventLoop*>(data);
    guard_system_callback("activate", [&] { static_cast<void>(loop.launch.activate(*loop.app)); });
}

}  // namespace

std::expected<int, ShellError> run_event_loop_impl(const ProductConfig& config, Launch& launch) {
    if (!g_application_id_is_valid(config.identifier.c_str())) {
        return std::unexpected(ShellError{"\"" + config.identifier +
                                          "\" is not a valid application identifier"});
    }
    // Checked here, because GtkApplication would end the process itself.
    if (!gtk_init_check()) {
        return std::unexpected(ShellError{"GTK cannot be initialised: no display could be opened"});
    }

    // Declared first so that it outlives the application and its windows' handlers.
    EventLoop loop{config, launch, NativeApp{}, std::nullopt};
    gtk::GObjectPtr<GtkApplication> application(
        gtk_application_new(config.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    loop.native.application = application.get();
    loop.app.emplace(config, loop.native);
    g_signal_connect(application.get(), "startup", G_CALLBACK(startup_cb), &loop);
    g_signal_connect(application.get(), "activate", G_CALLBACK(activate_cb), &loop);

    // With a session bus, registering finds out whether this instance is the primary
    // one; a second instance forwards its activation to the first and ends.
    gtk::GErrorPtr error;
    if (!g_application_register(G_APPLICATION(application.get()), nullptr, gtk::GErrorOut(error))) {
        return std::unexpected(
            ShellError{std::string("the application cannot be registered: ") + error->message});
    }
    // No arguments are passed on: the program reads none.
    return g_application_run(G_APPLICATION(application.get()), 0, nullptr);
}

}  // namespace tallowick::shell::port
