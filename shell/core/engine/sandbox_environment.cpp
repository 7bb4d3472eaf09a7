/*
 * Works out what the web-process sandbox needs from the display and session bus variables, or why
 * it cannot start. `of_this_process` takes a snapshot of the environment, and the later steps read
 * only that snapshot and the file system. `bus_socket_folder` works on text alone; whether the
 * folder exists is checked by `sandbox_additions`.
 */
#include "sandbox_environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tallowick::shell::engine {
namespace {

std::optional<std::string> variable(const char* name) {
    // The text is copied because a later change to the environment may invalidate the pointer. A
    // variable set to an empty text stays distinct from one that is not set.
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool is_socket(const std::string& path) {
    // With the error code overload a path that cannot be examined gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_socket(path, error);
}

bool is_directory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

SandboxEnvironment SandboxEnvironment::of_this_process() {
    std::error_code error;
    // On failure this is an empty path, not an exception.
    std::string working_directory = std::filesystem::current_path(error).string();
    return {variable("WAYLAND_DISPLAY"), variable("DBUS_SESSION_BUS_ADDRESS"),
            std::move(working_directory)};
}

std::optional<std::string> bus_socket_folder(std::string_view address,
                                             std::string_view working_directory) {
    constexpr std::string_view kSocketPath = "unix:path=";
    const std::size_t start = address.find(kSocketPath);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view path = address.substr(start + kSocketPath.size());
    // "unix:path=/run/bus/sock,guid=1" leaves "/run/bus/sock", whose folder is "/run/bus".
    path = path.substr(0, path.find(','));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string(working_directory);
    // For "/sock" the cut below would give an empty folder, so the root is named here.
    if (slash == 0) return std::string("/");
    const std::string_view folder = path.substr(0, slash);
    if (folder.starts_with('/')) return std::string(folder);
    // "run/sock" started from "/home" gives "/home/run".
    return std::string(working_directory) + "/" + std::string(folder);
}

std::expected<SandboxAdditions, std::string> sandbox_additions(
    const SandboxEnvironment& environment) {
    SandboxAdditions additions;
    // A display socket named by its path: the sandbox gets that socket (and nothing else
    // of its folder). A path that is no socket leaves the toolkit to report the display.
    if (const auto& display = environment.wayland_display;
        display && display->starts_with('/') && is_socket(*display)) {
        additions.paths.push_back(*display);
    }
    if (const auto& address = environment.session_bus_address) {
        const auto folder = bus_socket_folder(*address, environment.working_directory);
        // An address without a socket path passes. Only the folder is checked, so a missing socket
        // in an existing folder does not stop the start.
        if (folder && !is_directory(*folder)) {
            return std::unexpected(
                "the web engine cannot start its sandbox: the session bus address "
                "DBUS_SESSION_BUS_ADDRESS=\"" +
                *address + "\" names a socket in the folder " + *folder +
                ", which does not exist. Set DBUS_SESSION_BUS_ADDRESS to the address of the "
                "running session bus, or unset it to run without one");
        }
    }
    return additions;
}

}  // namespace tallowick::shell::engine
