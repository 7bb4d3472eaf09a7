#pragma once
// The AppKit + WKWebView port: the core's `Port`. Its event loop is in application.mm, its
// windows in window.mm; what pages ask of it (`bridge::Host`) in page_host.mm.

#include "port.h"
#include "port_state.h"

namespace tallowick::shell::cocoa {

class CocoaPort final : public Port {
public:
    [[nodiscard]] std::expected<int, ShellError> run_event_loop(App& app, Launch& launch) override;
    [[nodiscard]] std::expected<void, ShellError> create_window(App& app,
                                                                WindowOptions&& options) override;

private:
    PortState state_;
};

}  // namespace tallowick::shell::cocoa
