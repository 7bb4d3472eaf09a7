#pragma once
// What the AppKit port keeps while the application runs. Owned by the port object
// (cocoa_port.h) and reached only by the port's own files; the core never sees it. The
// Objective-C references are strong (ARC): the port owns its windows and web views until
// they close.

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <map>
#include <memory>
#include <string>

#include "menu_registry.h"
#include "page_environment.h"

namespace tallowick::shell::cocoa {

struct PortState {
    NSApplication* application = nil;
    id<NSApplicationDelegate> application_delegate = nil;  // NSApplication holds it weakly
    // The core's registry of menus (App::menus), which pages' menu bars go to.
    MenuRegistry* menus = nullptr;

    // What lives, by label; each entry is removed when its window closes.
    std::map<std::string, NSWindow*, std::less<>> windows;
    std::map<std::string, id<NSWindowDelegate>, std::less<>> window_delegates;
    std::map<std::string, WKWebView*, std::less<>> web_views;
    // The origin of the document each web view's main frame shows ("null" if opaque).
    std::map<std::string, std::string, std::less<>> document_origins;

    // The page environment and what it asks of this port; made with the first web view.
    // Declared in this order so that the environment goes before its host.
    std::unique_ptr<bridge::Host> page_host;
    std::unique_ptr<bridge::PageEnvironment> page_environment;
    // One handler for the shell's schemes, shared by every web view's configuration.
    id<WKURLSchemeHandler> scheme_handler = nil;
};

}  // namespace tallowick::shell::cocoa
