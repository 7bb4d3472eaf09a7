#pragma once
// The seam between the portable core and a platform port (shell/<port>/). A port
// implements `Port` and hands one to `Builder::run`; the core calls it on the main thread,
// and everything a call needs decided has been decided before it. What pages ask of the
// port (web views, windows, the screen, menus, the tray, pictures) is the page
// environment's interface, `bridge::Host` (bridge/platform_host.h), which the port implements too.

#include <expected>

#include "launch.h"
#include "shell_error.h"
#include "window_builder.h"

namespace tallowick::shell {

class App;

class Port {
public:
    virtual ~Port() = default;

    // --- The event loop -----------------------------------------------------------------

    // Builds the application object, its event loop and its menu bar for `app.config()`,
    // then serves the loop on the calling thread. On every activation by the system it
    // calls `launch.activate(app)` (inside `guard_system_callback`). Returns the process's
    // exit status when the loop has ended, or why the application could not be built.
    [[nodiscard]] virtual std::expected<int, ShellError> run_event_loop(App& app,
                                                                        Launch& launch) = 0;

    // --- Windows and their web views ----------------------------------------------------

    // Creates the window and its web view as `options` says, shows it and starts loading
    // the start address; the port keeps both objects until the window is closed, and then
    // calls `app.remove_window_label`. Called only from the running event loop.
    [[nodiscard]] virtual std::expected<void, ShellError> create_window(
        App& app, WindowOptions&& options) = 0;
};

}  // namespace tallowick::shell
