#pragma once
// The engine settings the core fixes (engine_policy.h), as WKWebView's configuration and
// properties express them. Settings WKWebView has no switch for keep WebKit's own
// behaviour: pages may always ask for the camera and microphone (the UI delegate answers),
// and there are no fake capture devices (test builds are made on Linux only).

#import <WebKit/WebKit.h>

namespace tallowick::shell::cocoa {

// Before the web view is made: what its configuration carries.
void apply_web_view_settings(WKWebViewConfiguration* configuration);
// After: what the web view itself carries.
void apply_web_view_settings(WKWebView* web_view);

}  // namespace tallowick::shell::cocoa
