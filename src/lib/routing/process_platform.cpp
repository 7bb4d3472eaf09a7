#include "process_platform.h"

#include <pthread.h>
#include <signal.h>

#include <string>

namespace tallowick {

int close_other_descriptors([[maybe_unused]] posix_spawn_file_actions_t* actions,
                            [[maybe_unused]] short& flags) {
#if defined(__APPLE__)
    // Apple's spawn closes every descriptor that the file actions do not set up.
    flags = static_cast<short>(flags | POSIX_SPAWN_CLOEXEC_DEFAULT);
    return 0;
#else
    return posix_spawn_file_actions_addclosefrom_np(actions, 3);
#endif
}

std::string_view signal_abbreviation(int number) {
    struct Entry {
        int number;
        std::string_view name;
    };
    static constexpr Entry kSignals[] = {
        {SIGHUP, "HUP"},
        {SIGINT, "INT"},
        {SIGQUIT, "QUIT"},
        {SIGILL, "ILL"},
        {SIGTRAP, "TRAP"},
        {SIGABRT, "ABRT"},
        {SIGBUS, "BUS"},
        {SIGFPE, "FPE"},
        {SIGKILL, "KILL"},
        {SIGUSR1, "USR1"},
        {SIGSEGV, "SEGV"},
        {SIGUSR2, "USR2"},
        {SIGPIPE, "PIPE"},
        {SIGALRM, "ALRM"},
        {SIGTERM, "TERM"},
        {SIGCHLD, "CHLD"},
        {SIGCONT, "CONT"},
        {SIGSTOP, "STOP"},
        {SIGTSTP, "TSTP"},
        {SIGTTIN, "TTIN"},
        {SIGTTOU, "TTOU"},
        {SIGURG, "URG"},
        {SIGXCPU, "XCPU"},
        {SIGXFSZ, "XFSZ"},
        {SIGPROF, "PROF"},
        {SIGWINCH, "WINCH"},
        {SIGVTALRM, "VTALRM"},
        {SIGSYS, "SYS"},
        {SIGIO, "IO"},
#if defined(SIGPWR)
        {SIGPWR, "PWR"},
#endif
#if defined(SIGSTKFLT)
        {SIGSTKFLT, "STKFLT"},
#endif
    };
    for (const Entry& entry : kSignals) {
        if (entry.number == number) return entry.name;
    }
    return {};
}

void name_current_os_thread(std::string_view name) {
    const std::string cut(name.substr(0, 15));
#if defined(__APPLE__)
    pthread_setname_np(cut.c_str());
#else
    pthread_setname_np(pthread_self(), cut.c_str());
#endif
}

}  // namespace tallowick
