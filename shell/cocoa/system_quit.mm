#include "system_quit.h"

#include <signal.h>

#include "fatal.h"

namespace tallowick::shell::cocoa {

SystemQuit::SystemQuit() {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        // The signal no longer ends the process by itself; its source reports it instead.
        signal(number, SIG_IGN);
        dispatch_source_t source =
            dispatch_source_create(DISPATCH_SOURCE_TYPE_SIGNAL, static_cast<uintptr_t>(number), 0,
                                   dispatch_get_main_queue());
        if (source == nil) continue;
        dispatch_source_set_event_handler(source, ^{
          guard_system_callback("signal",
                                [] { [[NSApplication sharedApplication] terminate:nil]; });
        });
        dispatch_resume(source);
        sources_.push_back(source);
    }
}

SystemQuit::~SystemQuit() {
    for (dispatch_source_t source : sources_) dispatch_source_cancel(source);
}

}  // namespace tallowick::shell::cocoa
