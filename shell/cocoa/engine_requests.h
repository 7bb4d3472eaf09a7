#pragma once
// What the engine asks of the user, through the web view's UI delegate: script dialogs
// (answered by the core, none shown), the camera and microphone (asked each time), files
// for <input type=file> (NSOpenPanel), and new windows (refused: every page stays in the
// one web view; the navigation decision sends outside addresses to the browser).

#import <WebKit/WebKit.h>

#include "web_view.h"

namespace tallowick::shell::cocoa {

void connect_engine_requests(TallowickWebView* web_view);

}  // namespace tallowick::shell::cocoa
