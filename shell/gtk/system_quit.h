#pragma once
// Ends the application as its Quit command does when the system asks the process to stop:
// SIGTERM (logout, shutdown, `kill`), SIGINT (Ctrl+C in the terminal that started it) and
// SIGHUP (that terminal closed). The run loop ends, the web views' processes end with
// the program, website data is written out, and the exit status is 0.

#include <gio/gio.h>

#include <array>

namespace tallowick::shell::gtk {

class SystemQuit {
public:
    // Watches the signals from the main loop of `application` (GLib's Unix signal
    // sources: the handling runs on the main thread, not in signal context) until this
    // object is destroyed; `application` must outlive it.
    explicit SystemQuit(GApplication* application);
    ~SystemQuit();
    SystemQuit(const SystemQuit&) = delete;
    SystemQuit& operator=(const SystemQuit&) = delete;

private:
    std::array<guint, 3> sources_{};
};

}  // namespace tallowick::shell::gtk
