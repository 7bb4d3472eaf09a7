#include "open_externally.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "build_settings.h"
#include "process_platform.h"
#include "url.h"

extern char** environ;

namespace tallowick {
namespace {

std::unexpected<OpenError> fail(OpenError::Kind kind, std::string message) {
    return std::unexpected(OpenError{kind, std::move(message)});
}

std::string describe_errno(int error) { return std::generic_category().message(error); }

// RAII owners for the spawn attributes, so every return path destroys them.
class FileActions {
public:
    FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }
    bool ok() const { return ok_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
    ~SpawnAttributes() {
        if (ok_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }
    bool ok() const { return ok_; }

private:
    posix_spawnattr_t attributes_{};
    bool ok_ = false;
};

// Standard input, output and error on the null device; every other descriptor of
// ours (the web engine's sockets, for one) stays out of the opener and of any
// browser it leaves running. Sets the attributes' flags that this takes.
int set_up_descriptors(FileActions& actions, short& flags) {
    if (!actions.ok()) return ENOMEM;
    if (int rc = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0))
        return rc;
    if (int rc = posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0))
        return rc;
    if (int rc = posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0))
        return rc;
    return close_other_descriptors(actions.get(), flags);
}

// The opener starts with no blocked signals and default signal actions, whatever
// this process has set for itself. `flags` are those the descriptors need besides.
int set_up_signals(SpawnAttributes& attributes, short flags) {
    if (!attributes.ok()) return ENOMEM;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (int rc = posix_spawnattr_setsigmask(attributes.get(), &none)) return rc;
    if (int rc = posix_spawnattr_setsigdefault(attributes.get(), &all)) return rc;
    return posix_spawnattr_setflags(
        attributes.get(),
        static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

// Only an http or https URL goes to the opener, and only written so that the opener sees
// its scheme first (the URL parser forgives leading blanks and control characters; an
// opener might read such a text as a file name). The address is not quoted in any
// message: it may carry credentials or tokens.
std::expected<void, OpenError> check_web_address(std::string_view address,
                                                 const std::string& program) {
    const auto parsed = url::parse(address);
    if (!parsed) {
        return fail(OpenError::Kind::not_web_address,
                    "the address for " + program + " is not a valid URL");
    }
    if (!is_web_scheme(parsed->scheme())) {
        return fail(OpenError::Kind::not_web_address,
                    "refusing to hand a \"" + std::string(parsed->scheme()) + ":\" address to " +
                        program + ": only http and https addresses go to the URL opener");
    }
    if (!starts_with_ignoring_case(address, parsed->protocol())) {
        return fail(OpenError::Kind::not_web_address,
                    "the address for " + program + " does not begin with its scheme");
    }
    return {};
}

}  // namespace

std::expected<pid_t, OpenError> start_opener(std::string_view address, std::string_view opener) {
    // The opener is started by its absolute path, never looked up or run by a shell,
    // and a NUL byte would silently cut either text short.
    if (opener.empty() || opener.front() != '/' || opener.contains('\0')) {
        return fail(OpenError::Kind::invalid_request,
                    "the URL opener " + quoted(opener) + " is not an absolute path");
    }
    if (address.contains('\0')) {
        return fail(OpenError::Kind::invalid_request,
                    "the address for " + quoted(opener) + " contains a NUL byte");
    }

    std::string program(opener);
    if (auto web = check_web_address(address, program); !web) return std::unexpected(web.error());

    std::string argument(address);
    FileActions actions;
    SpawnAttributes attributes;
    short flags = 0;
    if (int rc = set_up_descriptors(actions, flags); rc != 0) {
        return fail(OpenError::Kind::start_failed,
                    "could not prepare to start " + program + ": " + describe_errno(rc));
    }
    if (int rc = set_up_signals(attributes, flags); rc != 0) {
        return fail(OpenError::Kind::start_failed,
                    "could not prepare to start " + program + ": " + describe_errno(rc));
    }

    // The program with exactly one argument; environment and working directory are
    // inherited.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (int rc =
            posix_spawn(&child, program.c_str(), actions.get(), attributes.get(), argv, environ);
        rc != 0) {
        return fail(OpenError::Kind::start_failed,
                    "could not start " + program + ": " + describe_errno(rc));
    }
    return child;
}

OpenOutcome opener_outcome(std::string_view opener, int wait_status) {
    const std::string program(opener);
    // Only a normal exit with status 0 is success.
    if (WIFEXITED(wait_status)) {
        if (WEXITSTATUS(wait_status) == 0) return {};
        return fail(OpenError::Kind::exit_status,
                    program + " exited with status " + std::to_string(WEXITSTATUS(wait_status)));
    }
    if (WIFSIGNALED(wait_status)) {
        const int number = WTERMSIG(wait_status);
        const std::string_view name = signal_abbreviation(number);
        return fail(OpenError::Kind::signal,
                    program + " was ended by signal " + std::to_string(number) +
                        (!name.empty() ? " (SIG" + std::string(name) + ")" : std::string()));
    }
    return fail(
        OpenError::Kind::wait_failed,
        program + " ended in an unexpected way (wait status " + std::to_string(wait_status) + ")");
}

OpenOutcome wait_for_opener(pid_t child, std::string_view opener) {
    int status = 0;
    while (waitpid(child, &status, 0) == -1) {
        if (errno != EINTR) {
            return fail(OpenError::Kind::wait_failed,
                        "could not wait for " + std::string(opener) + ": " + describe_errno(errno));
        }
    }
    return opener_outcome(opener, status);
}

OpenOutcome open_externally(std::string_view address, std::string_view opener) {
    const auto child = start_opener(address, opener);
    if (!child) return std::unexpected(child.error());
    return wait_for_opener(*child, opener);
}

OpenOutcome open_externally(std::string_view address) {
    return open_externally(address, kUrlOpener);
}

}  // namespace tallowick
