#include "launch.h"

#include "fatal.h"
#include "window_builder.h"

namespace tallowick::shell {
namespace {

// The windows that the configuration declares, created before the start-up hook runs.
void create_declared_windows(App& app) {
    for (const WindowDescription& window : app.config().windows) {
        auto address = url::parse(window.address);
        if (!address) {
            fatal("cannot parse the address of window '" + window.label +
                  "': " + address.error().message);
        }
        auto built = WindowBuilder(app, window.label, NetworkAddress{std::move(*address)})
                         .title(window.title)
                         .inner_size({window.width, window.height})
                         .build();
        if (!built) fatal("cannot create window '" + window.label + "': " + built.error().message);
    }
}

}  // namespace

Activation Launch::activate(App& app) {
    if (launched_) return Activation::reopened;
    launched_ = true;
    create_declared_windows(app);
    if (hook_) {
        if (auto result = hook_(app); !result) {
            fatal("Failed to setup app: error encountered during setup hook: " +
                  result.error().message);
        }
    }
    return Activation::launched;
}

}  // namespace tallowick::shell
