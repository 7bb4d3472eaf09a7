// The mouse's side buttons (AppKit buttons 3 and 4) over the web view become back/forward
// MouseEvents in the page and, unless a page cancels the mouseup, history navigation.
// The script is the core's (side_button_script.h in shell/core/engine); this side reads
// events, in the web view's own event methods.
#import <AppKit/AppKit.h>

#include "fatal.h"
#include "side_button_number.h"
#include "side_button_script.h"
#include "text.h"
#include "web_view.h"

namespace engine = tallowick::shell::engine;

@implementation TallowickWebView (SideButtons)

// True when the event was a side button's and went to the page.
- (BOOL)dispatchSideButton:(NSEvent*)event phase:(engine::ButtonPhase)phase {
    const auto button = tallowick::shell::cocoa::side_button_for([event buttonNumber]);
    if (!button) return NO;
    tallowick::shell::guard_system_callback("side button", [&] {
        const NSPoint in_window = [event locationInWindow];
        const NSPoint in_view = [self convertPoint:in_window fromView:nil];
        const NSRect bounds = [self bounds];
        const double y = [self isFlipped] ? in_view.y : bounds.size.height - in_view.y;
        const NSRect frame_in_window = [self convertRect:bounds toView:nil];
        const NSRect on_screen = [[self window] convertRectToScreen:frame_in_window];
        NSArray<NSScreen*>* screens = [NSScreen screens];
        const double primary = [screens count] > 0 ? [screens[0] frame].size.height : 0;
        const double window_height = [[self window] frame].size.height;
        const NSEventModifierFlags flags = [event modifierFlags];
        engine::SideButtonEvent side{
            .button = *button,
            .phase = phase,
            .click_count = static_cast<int>([event clickCount]),
            .position = {in_view.x, y},
            .view_on_screen = engine::Point{on_screen.origin.x,
                                            primary - (on_screen.origin.y + on_screen.size.height)},
            .view_in_window = {frame_in_window.origin.x,
                               window_height -
                                   (frame_in_window.origin.y + frame_in_window.size.height)},
            .held = tallowick::shell::cocoa::held_buttons([NSEvent pressedMouseButtons],
                                                          [event buttonNumber]),
            .modifiers = {.ctrl = (flags & NSEventModifierFlagControl) != 0,
                          .shift = (flags & NSEventModifierFlagShift) != 0,
                          .alt = (flags & NSEventModifierFlagOption) != 0,
                          .meta = (flags & NSEventModifierFlagCommand) != 0},
        };
        [self
            evaluateJavaScript:tallowick::shell::cocoa::ns_string(engine::side_button_script(side))
             completionHandler:nil];
    });
    return YES;
}

- (void)otherMouseDown:(NSEvent*)event {
    if (![self dispatchSideButton:event phase:engine::ButtonPhase::press])
        [super otherMouseDown:event];
}

- (void)otherMouseUp:(NSEvent*)event {
    if (![self dispatchSideButton:event phase:engine::ButtonPhase::release])
        [super otherMouseUp:event];
}

@end
