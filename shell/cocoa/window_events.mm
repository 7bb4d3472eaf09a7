#include "window_events.h"

#include "fatal.h"
#include "window_queries.h"
#include "window_state.h"

using tallowick::shell::App;
using tallowick::shell::cocoa::PortState;

@interface TallowickWindowDelegate : NSObject <NSWindowDelegate>
- (instancetype)initWithState:(PortState*)native app:(App*)app label:(std::string)label;
@end

@implementation TallowickWindowDelegate {
    PortState* _native;
    App* _app;
    std::string _label;
    tallowick::shell::bridge::WindowGeometry _geometry;
}

- (instancetype)initWithState:(PortState*)native app:(App*)app label:(std::string)label {
    self = [super init];
    if (self != nil) {
        _native = native;
        _app = app;
        _label = std::move(label);
    }
    return self;
}

- (void)raise:(std::string_view)event payload:(const tallowick::shell::bridge::Json&)payload {
    if (_native->page_environment) _native->page_environment->window_event(_label, event, payload);
}

- (void)reportGeometry:(NSWindow*)window {
    const auto facts = tallowick::shell::cocoa::window_facts(*_native, _label);
    if (!facts) return;
    for (const auto& event : _geometry.settled(facts->inner_size, facts->scale_factor)) {
        [self raise:event.event payload:event.payload];
    }
    (void)window;
}

// A page listening for the close request keeps the window; it then closes it itself.
- (BOOL)windowShouldClose:(NSWindow*)sender {
    (void)sender;
    BOOL close = YES;
    tallowick::shell::guard_system_callback("windowShouldClose", [&] {
        if (_native->page_environment && _native->page_environment->hold_close_request(_label)) {
            close = NO;
        }
    });
    return close;
}

- (void)windowWillClose:(NSNotification*)notification {
    tallowick::shell::guard_system_callback("windowWillClose", [&] {
        [self raise:tallowick::shell::bridge::kWindowDestroyed payload:{}];
        // The port lets go of the window and of this delegate; AppKit is still closing the
        // window, so both are kept until the loop has run once more.
        NSWindow* window = [notification object];
        TallowickWindowDelegate* delegate = self;
        [[NSOperationQueue mainQueue] addOperationWithBlock:^{
          (void)window;
          (void)delegate;
        }];
        const std::string label = _label;
        _native->web_views.erase(label);
        _native->document_origins.erase(label);
        _native->windows.erase(label);
        _native->window_delegates.erase(label);
        _app->remove_window_label(label);
    });
}

- (void)windowDidBecomeKey:(NSNotification*)notification {
    (void)notification;
    tallowick::shell::guard_system_callback("windowDidBecomeKey", [&] {
        [self raise:tallowick::shell::bridge::kWindowFocused payload:{}];
    });
}

- (void)windowDidResignKey:(NSNotification*)notification {
    (void)notification;
    tallowick::shell::guard_system_callback("windowDidResignKey", [&] {
        [self raise:tallowick::shell::bridge::kWindowBlurred payload:{}];
    });
}

// AppKit reports a resize when it is done with it (and each step of a live resize).
- (void)windowDidResize:(NSNotification*)notification {
    tallowick::shell::guard_system_callback("windowDidResize",
                                            [&] { [self reportGeometry:[notification object]]; });
}

// The window moved to a screen of another scale.
- (void)windowDidChangeBackingProperties:(NSNotification*)notification {
    tallowick::shell::guard_system_callback("windowDidChangeBackingProperties",
                                            [&] { [self reportGeometry:[notification object]]; });
}

- (void)windowDidMove:(NSNotification*)notification {
    (void)notification;
    tallowick::shell::guard_system_callback("windowDidMove", [&] {
        const auto facts = tallowick::shell::cocoa::window_facts(*_native, _label);
        if (!facts || !facts->outer_position) return;
        if (const auto moved = _geometry.moved(*facts->outer_position)) {
            [self raise:moved->event payload:moved->payload];
        }
    });
}

@end

namespace tallowick::shell::cocoa {

void connect_window_events(PortState& native, App& app, NSWindow* window,
                           const std::string& label) {
    TallowickWindowDelegate* delegate = [[TallowickWindowDelegate alloc] initWithState:&native
                                                                                   app:&app
                                                                                 label:label];
    [window setDelegate:delegate];
    native.window_delegates.insert_or_assign(label, delegate);
    native.windows.insert_or_assign(label, window);
}

}  // namespace tallowick::shell::cocoa
