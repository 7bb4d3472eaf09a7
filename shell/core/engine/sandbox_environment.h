#pragma once
// What the engine's web-process sandbox needs from the environment the program starts in.
// The engine starts each web process in a sandbox that sees only some of the host's files:
// the display socket at $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, and the session bus through a
// proxy whose sandbox mounts the folder of the bus's socket. An absolute WAYLAND_DISPLAY
// (which the Wayland client library accepts) is not seen there, so the socket itself is
// mounted into the sandbox; a bus socket in a folder that does not exist stops the proxy,
// and the engine would end the program with a trap and no clear word, so the shell refuses
// to start and says why.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::shell::engine {

// The variables the sandbox depends on, as the program found them (absent: not set).
struct SandboxEnvironment {
    std::optional<std::string> wayland_display;      // WAYLAND_DISPLAY
    std::optional<std::string> session_bus_address;  // DBUS_SESSION_BUS_ADDRESS
    std::string working_directory;                   // where relative socket paths start

    [[nodiscard]] static SandboxEnvironment of_this_process();
};

// What the port tells the engine before its first web process.
struct SandboxAdditions {
    // Host paths to mount into every web process's sandbox, at the same place.
    std::vector<std::string> paths;

    friend bool operator==(const SandboxAdditions&, const SandboxAdditions&) = default;
};

// The folder the engine's bus proxy mounts for `address`: that of the first `unix:path=`
// socket, up to the first ',' (relative paths from `working_directory`); nothing when the
// address names no socket path (abstract sockets, TCP).
[[nodiscard]] std::optional<std::string> bus_socket_folder(std::string_view address,
                                                           std::string_view working_directory);

// The paths to add to the sandbox, or why web processes cannot start here: a message for
// the user naming the variable, its value and what is wrong with it.
[[nodiscard]] std::expected<SandboxAdditions, std::string> sandbox_additions(
    const SandboxEnvironment& environment);

}  // namespace tallowick::shell::engine
