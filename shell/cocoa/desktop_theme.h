#pragma once
// The system's light or dark appearance, as it applies to the application's windows.

#include <functional>

#include "platform_host.h"

namespace tallowick::shell::cocoa {

// Answers at once: AppKit knows the appearance without asking another process.
void desktop_theme(std::function<void(bridge::Theme)> done);

}  // namespace tallowick::shell::cocoa
