#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <string>

#include "port_state.h"
#include "window_builder.h"

// The shell's web view: a WKWebView that also knows its label, its window's label and
// the port's state, for the input it handles itself (side_buttons.mm, drop_target.mm).
@interface TallowickWebView : WKWebView {
@public
    tallowick::shell::cocoa::PortState* _native;
    std::string _label;
    std::string _windowLabel;
    // The web view holds its delegates weakly; these keep them.
    id<WKNavigationDelegate> _navigationDelegateHeld;
    id<WKUIDelegate> _uiDelegateHeld;
}
@end

namespace tallowick::shell::cocoa {

// Makes the web view of `options` (the shell's page environment, its scripts, navigation
// hook and engine settings) in the application's persistent website data store
// (website_data.h), `frame` large, and starts loading the start address. Nil when WebKit
// cannot make it.
[[nodiscard]] WKWebView* create_web_view(PortState& native, const ProductConfig& config,
                                         WindowOptions& options, NSRect frame);

}  // namespace tallowick::shell::cocoa
