#include "builder.h"

#include <cstdlib>
#include <utility>

#include "app.h"

namespace tallowick::shell {

Builder::Builder() : setup_([](App&) -> std::expected<void, SetupError> { return {}; }) {}

Builder& Builder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

ShellError Builder::run(Port& port, ProductConfig&& config) && {
    // Kept until the process ends: exit() below does not unwind this frame.
    const ProductConfig owned = std::move(config);
    Launch launch(std::move(setup_));
    App app(owned, port);
    auto status = port.run_event_loop(app, launch);
    if (!status) return std::move(status.error());
    std::exit(*status);
}

}  // namespace tallowick::shell
