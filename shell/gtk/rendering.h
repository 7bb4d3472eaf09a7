#pragma once
// The port's side of the rendering path (shell/core/engine/rendering_path.h): it finds out
// what GL the display has before the first window, tells GTK which renderer to use, and
// tells each web view's engine settings whether to composite with GL.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "rendering_path.h"

namespace tallowick::shell::gtk {

// Makes a GL context current on `display` to read its renderer's name, chooses the
// rendering path and applies the toolkit's part to the display: GTK's cairo renderer for
// every window on it, unless the user chose a renderer with GSK_RENDERER. Call after
// gtk_init and before the first window is realised; the choice is kept on the display.
void choose_rendering_path(GdkDisplay* display);

// The path chosen for `display` (the defaults when none was chosen).
[[nodiscard]] engine::RenderingPath rendering_path_of(GdkDisplay* display);

// Test builds: when `web_view` is first mapped, writes the path its window and engine
// really use to standard error. Shipped builds: nothing.
void report_rendering_path_in_test_builds(WebKitWebView* web_view);

}  // namespace tallowick::shell::gtk
