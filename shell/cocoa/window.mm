// Windows: a titled NSWindow whose content view is a plain container, with the web view
// filling it.
#import <AppKit/AppKit.h>

#include <string>

#include "app.h"
#include "cocoa_port.h"
#include "text.h"
#include "web_view.h"
#include "window_events.h"

namespace tallowick::shell::cocoa {
namespace {

NSWindowStyleMask style_mask(const WindowOptions& options) {
    NSWindowStyleMask mask =
        NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable;
    if (options.resizable) mask |= NSWindowStyleMaskResizable;
    if (options.title_bar.full_size_content) mask |= NSWindowStyleMaskFullSizeContentView;
    return mask;
}

void apply_title_bar(NSWindow* window, const TitleBarStyle& style) {
    [window setTitlebarAppearsTransparent:style.transparent ? YES : NO];
    // The window keeps its title for the Window menu, the Dock and Mission Control.
    [window setTitleVisibility:style.title_hidden ? NSWindowTitleHidden : NSWindowTitleVisible];
}

// On macOS 14 and later activation no longer takes the focus from the application in
// front by force; the earlier call does.
void activate_application() {
    NSApplication* application = [NSApplication sharedApplication];
    if (@available(macOS 14.0, *)) {
        [application activate];
    } else {
        [application activateIgnoringOtherApps:YES];
    }
}

}  // namespace

std::expected<void, ShellError> CocoaPort::create_window(App& app, WindowOptions&& options) {
    PortState& native = state_;
    const NSRect content = NSMakeRect(0, 0, options.inner_size.width, options.inner_size.height);
    // A window without a tabbing identifier is never merged into another's tabs.
    [NSWindow setAllowsAutomaticWindowTabbing:NO];
    NSWindow* window = [[NSWindow alloc] initWithContentRect:content
                                                   styleMask:style_mask(options)
                                                     backing:NSBackingStoreBuffered
                                                       defer:NO];
    if (window == nil) return std::unexpected(ShellError{"the window could not be created"});
    // The port holds the window until it closes; AppKit must not release it as well.
    [window setReleasedWhenClosed:NO];
    [window setTitle:ns_string(options.title)];
    apply_title_bar(window, options.title_bar);

    NSView* container = [[NSView alloc] initWithFrame:content];
    [container setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [window setContentView:container];

    const std::string label = options.label;
    const bool focused = options.focused;
    const bool visible = options.visible;
    WKWebView* web_view = create_web_view(native, app.config(), options, [container bounds]);
    if (web_view == nil) {
        return std::unexpected(ShellError{"the web view could not be created"});
    }
    [web_view setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [container addSubview:web_view];
    [window setTitlebarSeparatorStyle:NSTitlebarSeparatorStyleNone];
    connect_window_events(native, app, window, label);

    // Created at the screen's origin, then placed by the system's centring.
    [window center];
    // Keyboard input goes to the page from the start.
    if (focused) [window makeFirstResponder:web_view];
    if (visible) [window makeKeyAndOrderFront:nil];
    activate_application();
    return {};
}

}  // namespace tallowick::shell::cocoa
