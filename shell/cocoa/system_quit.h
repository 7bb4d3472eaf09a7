#pragma once
// Ends the application as its Quit command does when the process is told to stop by a
// signal: SIGTERM (`kill`), SIGINT (Ctrl+C in the terminal that started it) and SIGHUP
// (that terminal closed). The application terminates as for Quit, and the exit status is
// 0. (Logout and shutdown reach the application as AppKit's own terminate request.)

#import <AppKit/AppKit.h>

#include <vector>

namespace tallowick::shell::cocoa {

class SystemQuit {
public:
    // Watches the signals on the main queue (dispatch signal sources: the handling runs
    // on the main thread, not in signal context) until this object is destroyed.
    SystemQuit();
    ~SystemQuit();
    SystemQuit(const SystemQuit&) = delete;
    SystemQuit& operator=(const SystemQuit&) = delete;

private:
    std::vector<dispatch_source_t> sources_;
};

}  // namespace tallowick::shell::cocoa
