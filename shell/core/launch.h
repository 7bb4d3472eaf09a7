#pragma once
// What the shell does when the system activates the application: the first activation
// launches (declared windows, then the start-up hook, exactly once); every later one is
// a reopen request, which creates nothing.

#include <expected>
#include <functional>

#include "app.h"
#include "shell_error.h"

namespace tallowick::shell {

// The program's start-up hook: runs once, on the main thread, when the loop is ready.
using SetupHook = std::function<std::expected<void, SetupError>(App&)>;

enum class Activation {
    launched,  // first activation: the start-up hook ran and succeeded
    reopened,  // a later activation (e.g. the program was started again): nothing done
};

class Launch {
public:
    explicit Launch(SetupHook hook) : hook_(std::move(hook)) {}

    // Called by the port on each activation, on the main thread. A failing hook is a
    // fatal error ("Failed to setup app: error encountered during setup hook: ...");
    // the port runs this inside `guard_system_callback`, so that ends in an abort.
    Activation activate(App& app);

private:
    SetupHook hook_;
    bool launched_ = false;
};

}  // namespace tallowick::shell
