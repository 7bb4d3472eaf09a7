// The application object and its event loop (GtkApplication).
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app.h"
#include "app_icon.h"
#include "fatal.h"
#include "gobject_ptr.h"
#include "gtk_port.h"
#include "menu_bar.h"
#include "platform_port.h"
#include "rendering.h"
#include "start_marks.h"
#include "system_quit.h"
#include "web_sandbox.h"
#include "website_data.h"

namespace tallowick::shell::gtk {
namespace {

struct EventLoop {
    App& app;
    Launch& launch;
    std::optional<ShellError> startup_error;
};

// Ends the run's state (the page environment, the website data store) when the loop has
// ended, after the application object; its members go in reverse order, as declared.
struct StateReset {
    PortState& state;
    ~StateReset() { const PortState ended = std::exchange(state, PortState{}); }
};

// Runs in the primary instance only, while it registers, before the first activation.
// Installs the menu bar, whose Quit ends the loop at once (no close request).
void startup_cb(GApplication* application, gpointer data) noexcept {
    auto& loop = *static_cast<EventLoop*>(data);
    guard_system_callback("startup", [&] {
        auto installed =
            install_menu_bar(GTK_APPLICATION(application), loop.app.config(), loop.app.menus());
        if (!installed) {
            loop.startup_error = ShellError{"the application menu could not be installed: " +
                                            installed.error().message};
        }
    });
}

// Brings the application's window to the user: the main window focused last (not a
// dialog such as About), unminimised, raised and given keyboard focus. Creates nothing and
// loads nothing.
void present_application_window(GtkApplication* application) {
    GtkWindow* window = nullptr;
    for (GList* node = gtk_application_get_windows(application);
         node != nullptr && window == nullptr; node = node->next) {
        if (GTK_IS_APPLICATION_WINDOW(node->data)) window = GTK_WINDOW(node->data);
    }
    if (window == nullptr) return;
    gtk_window_unminimize(window);
    gtk_window_present(window);
}

// The first activation launches; a later one (the program started again while this
// instance runs) is a reopen request, which presents the window the user already has.
void activate_cb(GApplication* application, gpointer data) noexcept {
    auto& loop = *static_cast<EventLoop*>(data);
    guard_system_callback("activate", [&] {
        if (loop.launch.activate(loop.app) == Activation::reopened) {
            present_application_window(GTK_APPLICATION(application));
        }
    });
}

}  // namespace

std::expected<int, ShellError> GtkPort::run_event_loop(App& app, Launch& launch) {
    const ProductConfig& config = app.config();
    if (!g_application_id_is_valid(config.identifier.c_str())) {
        return std::unexpected(
            ShellError{"\"" + config.identifier + "\" is not a valid application identifier"});
    }
    // Declared first so that they outlive the application and its windows' handlers.
    EventLoop loop{app, launch, std::nullopt};
    const StateReset reset{state_};
    // The engine's network process starts on its own while the toolkit starts here.
    start_network_session(state_.web_views, config);
    // Checked here, because GtkApplication would end the process itself.
    if (!gtk_init_check()) {
        return std::unexpected(ShellError{"GTK cannot be initialised: no display could be opened"});
    }
    mark_start_in_test_builds(StartMark::toolkit_ready);
    // After GTK's start (the engine's web context, made earlier, would make GTK's start
    // succeed without a display) and before anything starts a web process.
    if (auto sandbox = prepare_web_sandbox(); !sandbox) {
        return std::unexpected(ShellError{std::move(sandbox.error())});
    }
    install_application_icon(config.identifier);
    // Before any window is realised: GTK picks a window's renderer then.
    choose_rendering_path(gdk_display_get_default());

    GObjectPtr<GtkApplication> application(
        gtk_application_new(config.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    state_.loop.application = application.get();
    state_.loop.menus = &app.menus();
    g_signal_connect(application.get(), "startup", G_CALLBACK(startup_cb), &loop);
    g_signal_connect(application.get(), "activate", G_CALLBACK(activate_cb), &loop);
    // From here on, SIGTERM, SIGINT and SIGHUP end the run as Quit does.
    const SystemQuit system_quit(G_APPLICATION(application.get()));

    // With a session bus, registering finds out whether this instance is the primary
    // one; a second instance forwards its activation to the first and ends.
    GErrorPtr error;
    if (!g_application_register(G_APPLICATION(application.get()), nullptr, GErrorOut(error))) {
        return std::unexpected(
            ShellError{std::string("the application cannot be registered: ") + error->message});
    }
    if (loop.startup_error) return std::unexpected(std::move(*loop.startup_error));
    // No arguments are passed on: the program reads none.
    return g_application_run(G_APPLICATION(application.get()), 0, nullptr);
}

}  // namespace tallowick::shell::gtk

namespace tallowick::shell {

std::unique_ptr<Port> make_platform_port() { return std::make_unique<gtk::GtkPort>(); }

}  // namespace tallowick::shell
