#pragma once
// In place of a platform port: windows are recorded, not shown, and the event loop is
// one activation.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "port.h"

namespace tallowick::shell::testing {

class RecordingPort final : public Port {
public:
    // What `run_event_loop` answers after activating once; an error skips the activation.
    std::expected<int, ShellError> loop_result = 0;
    std::vector<WindowOptions> created;
    std::optional<Activation> activation;  // what the loop's one activation did
    // The identifier of the configuration whose application the loop was given.
    std::optional<std::string> identifier;

    std::expected<int, ShellError> run_event_loop(App& app, Launch& launch) override {
        identifier = app.config().identifier;
        if (loop_result) activation = launch.activate(app);
        return loop_result;
    }
    std::expected<void, ShellError> create_window(App&, WindowOptions&& options) override {
        created.push_back(std::move(options));
        return {};
    }
};

}  // namespace tallowick::shell::testing
