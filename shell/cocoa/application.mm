// The application object and its event loop (NSApplication and its delegate).
#import <AppKit/AppKit.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app.h"
#include "cocoa_port.h"
#include "fatal.h"
#include "menu_bar.h"
#include "platform_port.h"
#include "system_quit.h"

using tallowick::shell::Activation;
using tallowick::shell::App;
using tallowick::shell::Launch;

// Launch, reopen and termination: the start-up hook runs once, inside the
// did-finish-launching notification, after the application has become a regular one
// (Dock icon, menu bar) and come to the front.
@interface TallowickApplicationDelegate : NSObject <NSApplicationDelegate>
- (instancetype)initWithApp:(App*)app launch:(Launch*)launch;
@end

@implementation TallowickApplicationDelegate {
    App* _app;
    Launch* _launch;
}

- (instancetype)initWithApp:(App*)app launch:(Launch*)launch {
    self = [super init];
    if (self != nil) {
        _app = app;
        _launch = launch;
    }
    return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    (void)notification;
    tallowick::shell::guard_system_callback("applicationDidFinishLaunching", [&] {
        NSApplication* application = [NSApplication sharedApplication];
        [application setActivationPolicy:NSApplicationActivationPolicyRegular];
        [application activateIgnoringOtherApps:YES];
        (void)_launch->activate(*_app);
    });
}

// A click on the Dock icon: the system restores the visible window it finds, and nothing
// when there is none (a minimised window stays minimised). No window is created.
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)visible {
    (void)sender;
    return visible;
}

// Closing the one window ends the run, with status 0.
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
    (void)sender;
    return YES;
}

// Quit, the Dock's Quit, logout and shutdown: never delayed or refused, and no window is
// asked to close first.
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
    (void)sender;
    return NSTerminateNow;
}

// Addresses the system asks the application to open are not followed.
- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls {
    (void)application;
    (void)urls;
}

@end

namespace tallowick::shell::cocoa {
namespace {

// Ends the run's state (the page environment, windows, web views) when the loop has
// ended; its members go in reverse order, as declared.
struct StateReset {
    PortState& state;
    ~StateReset() { const PortState ended = std::exchange(state, PortState{}); }
};

}  // namespace

std::expected<int, ShellError> CocoaPort::run_event_loop(App& app, Launch& launch) {
    const StateReset reset{state_};
    @autoreleasepool {
        NSApplication* application = [NSApplication sharedApplication];
        state_.application = application;
        state_.menus = &app.menus();
        TallowickApplicationDelegate* delegate =
            [[TallowickApplicationDelegate alloc] initWithApp:&app launch:&launch];
        state_.application_delegate = delegate;
        [application setDelegate:delegate];
        // The menu bar is in place before the loop runs, so before the first window.
        auto installed = install_menu_bar(application, app.config(), app.menus());
        if (!installed) {
            return std::unexpected(ShellError{"the application menu could not be installed: " +
                                              installed.error().message});
        }
    }
    // From here on, SIGTERM, SIGINT and SIGHUP end the run as Quit does.
    const SystemQuit system_quit;
    // Returns only when the loop is stopped; terminate: ends the process itself, with
    // status 0, after the delegate has been told.
    [state_.application run];
    return 0;
}

}  // namespace tallowick::shell::cocoa

namespace tallowick::shell {

std::unique_ptr<Port> make_platform_port() { return std::make_unique<cocoa::CocoaPort>(); }

}  // namespace tallowick::shell
