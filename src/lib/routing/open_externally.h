#pragma once
// Hands an address to the system's URL opener (the system browser, in practice).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tallowick {

struct OpenError {
    enum class Kind : std::uint8_t {
        invalid_request,  // opener path not absolute, or a NUL byte in the text
        start_failed,     // the opener could not be started (missing, not executable...)
        wait_failed,      // waiting for the opener failed
        exit_status,      // the opener exited with a non-zero status
        signal,           // the opener was ended by a signal
    };
    Kind kind;
    std::string message;  // for people: names the opener and what happened
};

// Starts `opener` (an absolute path, no shell) with `address` as its one argument,
// standard streams on /dev/null and no other inherited descriptors, and waits for it
// to exit. Success only when it exits normally with status 0. Blocks the calling
// thread for as long as the opener runs.
[[nodiscard]] std::expected<void, OpenError> open_externally(std::string_view address,
                                                             std::string_view opener);

// The same, with this build's opener (kUrlOpener).
[[nodiscard]] std::expected<void, OpenError> open_externally(std::string_view address);

}  // namespace tallowick
