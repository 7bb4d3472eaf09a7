#pragma once
// AppKit's screen coordinates in the core's terms. AppKit measures in points from the
// bottom-left corner of the primary screen (the first in NSScreen.screens), y growing
// upwards; the core measures in physical pixels from the top-left corner, y downwards.

#include "platform_host.h"

namespace tallowick::shell::cocoa {

// A rectangle as AppKit gives it (an NSRect), in points.
struct PointRect {
    double x = 0;
    double y = 0;  // of the bottom edge
    double width = 0;
    double height = 0;
};

// `rect` from the top-left corner of the primary screen, whose height is
// `primary_height` points, in pixels at `scale` (the backing scale factor).
[[nodiscard]] bridge::Rect physical_screen_rect(const PointRect& rect, double primary_height,
                                                double scale);

// A point on the screen (NSEvent.mouseLocation) likewise.
[[nodiscard]] bridge::Point physical_screen_point(double x, double y, double primary_height,
                                                  double scale);

// A view's frame in its window (from the window's bottom-left corner, as
// convertRect:toView:nil gives it) from the window's top-left corner, for a window
// `window_height` points tall.
[[nodiscard]] bridge::Rect physical_rect_in_window(const PointRect& rect, double window_height,
                                                   double scale);

}  // namespace tallowick::shell::cocoa
