#pragma once
// The GTK 4 + WebKitGTK 6.0 port: the core's `Port`. Its event loop is in application.cpp,
// its windows in window.cpp; what pages ask of it (`bridge::Host`) in page_host.cpp.

#include "port.h"
#include "port_state.h"

namespace tallowick::shell::gtk {

class GtkPort final : public Port {
public:
    [[nodiscard]] std::expected<int, ShellError> run_event_loop(App& app, Launch& launch) override;
    [[nodiscard]] std::expected<void, ShellError> create_window(App& app,
                                                                WindowOptions&& options) override;

private:
    PortState state_;
};

}  // namespace tallowick::shell::gtk
