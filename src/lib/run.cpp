#include "run.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "builder.h"
#include "fatal.h"
#include "named_thread.h"
#include "open_main_window.h"
#include "platform_port.h"
#include "product_config.h"

namespace tallowick {
namespace {

// The configuration's permission tables are large; building them gets a roomy stack.
constexpr std::size_t kConfigurationStackBytes = 8 * 1024 * 1024;
constexpr std::string_view kConfigurationThreadName = "create-context";

[[nodiscard]] ProductConfig build_configuration() {
    auto config = build_product_config();
    if (!config) shell::fatal(config.error().message);
    return std::move(*config);
}

[[noreturn]] void start() {
    // 1. The shell's builder with its defaults, and 2. the program's start-up hook.
    shell::Builder builder;
    builder.setup(open_main_window);

    // 3. and 4. The configuration, built on its own thread while this one waits.
    auto config = shell::run_on_thread(
        shell::ThreadOptions{std::string(kConfigurationThreadName), kConfigurationStackBytes},
        build_configuration);
    if (!config) {
        shell::fatal("unable to create thread with 8MiB stack: " + config.error().description);
    }
    if (!config->has_value()) {
        // The thread's own report is already on standard error.
        constexpr std::string_view line = "the generated context failed during its creation\n";
        static_cast<void>(::write(STDERR_FILENO, line.data(), line.size()));
        std::exit(shell::kFatalExitStatus);
    }

    // 5. The shell, on the port this build was made for; it returns only if it cannot
    // be built. This frame is never left before the process exits, so the port lives on.
    const std::unique_ptr<shell::Port> port = shell::make_platform_port();
    shell::ShellError error = std::move(builder).run(*port, std::move(**config));
    shell::fatal("running the application failed: " + error.message);
}

}  // namespace

void run() {
    shell::set_current_thread_name("main");
    try {
        start();
    } catch (const shell::FatalUnwind&) {
        std::exit(shell::kFatalExitStatus);
    } catch (...) {
        shell::report_uncaught_exception(std::source_location::current());
        std::exit(shell::kFatalExitStatus);
    }
}

}  // namespace tallowick
