#pragma once
// Hands an address to the system's URL opener (the system browser, in practice).

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tallowick {

struct OpenError {
    enum class Kind : std::uint8_t {
        invalid_request,  // opener path not absolute, or a NUL byte in the text
        not_web_address,  // the address is not an http or https URL
        start_failed,     // the opener could not be started (missing, not executable...)
        wait_failed,      // waiting for the opener failed
        exit_status,      // the opener exited with a non-zero status
        signal,           // the opener was ended by a signal
    };
    Kind kind;
    std::string message;  // for people: names the opener and what happened, never the address
};

// What became of one hand-off: success, or why it failed.
using OpenOutcome = std::expected<void, OpenError>;

// The only schemes whose addresses go to the URL opener. Openers act on far more (a
// "file" address with a host opens a file share, other schemes start whatever program
// claims them), and an outside site has no business asking for any of that.
[[nodiscard]] constexpr bool is_web_scheme(std::string_view scheme) noexcept {
    return scheme == "http" || scheme == "https";
}

// Starts `opener` (an absolute path, no shell) with `address` as its one argument,
// standard streams on /dev/null, no other inherited descriptors, no blocked signals and
// default signal actions; the environment and working directory are inherited. Refuses,
// starting nothing, an address that is not an http or https URL or that does not begin
// with its scheme. Returns the child's process id without waiting for it: the caller
// must reap it (waitpid) exactly once.
[[nodiscard]] std::expected<pid_t, OpenError> start_opener(std::string_view address,
                                                           std::string_view opener);

// How a started opener ended, from its wait status: success only for a normal exit with
// status 0. Pure; `opener` names it in the message.
[[nodiscard]] OpenOutcome opener_outcome(std::string_view opener, int wait_status);

// Blocks the calling thread until the started opener `child` has exited, reaps it, and
// says how it ended (opener_outcome).
[[nodiscard]] OpenOutcome wait_for_opener(pid_t child, std::string_view opener);

// start_opener, then waits for the opener to exit. Blocks the calling thread for as long
// as the opener runs: for tools and tests. The program hands addresses over with
// BackgroundOpener (background_opener.h), which never waits on the caller's thread.
[[nodiscard]] OpenOutcome open_externally(std::string_view address, std::string_view opener);

// The same, with this build's opener (kUrlOpener).
[[nodiscard]] OpenOutcome open_externally(std::string_view address);

}  // namespace tallowick
