#pragma once
// The shell's builder: defaults, one start-up hook, and `run`, which hands the calling
// thread to the event loop.

#include "launch.h"
#include "port.h"
#include "product_config.h"
#include "shell_error.h"

namespace tallowick::shell {

class Builder {
public:
    // Defaults: the start-up hook does nothing and reports success.
    Builder();

    // Replaces the start-up hook.
    Builder& setup(SetupHook hook);

    // Builds the application (application object, event loop, menu bar) for `config`,
    // which the shell then owns, on `port`, and serves the event loop on the calling
    // thread, which must be the process's main thread. When the loop ends the process
    // exits with its status; so this returns only when building fails, with the reason.
    // `port` must outlive the process's run (it is never destroyed before the exit).
    [[nodiscard]] ShellError run(Port& port, ProductConfig&& config) &&;

private:
    SetupHook setup_;
};

}  // namespace tallowick::shell
