/*
 * Flips the vertical axis in points first, then scales, rounding each value separately with halves
 * away from zero. Screen and window rectangles share one formula, as only the reference height
 * differs.
 */
#include "screen_geometry.h"

#include <cmath>

namespace tallowick::shell::cocoa {
namespace {

std::int64_t pixels(double points, double scale) {
    return static_cast<std::int64_t>(std::lround(points * scale));
}

}  // namespace

bridge::Rect physical_screen_rect(const PointRect& rect, double primary_height, double scale) {
    // The top edge is y plus height: on a 900-point screen, y 100 and height 300 give 500, or 1000
    // pixels at scale 2.
    const double top = primary_height - (rect.y + rect.height);
    return {{pixels(rect.x, scale), pixels(top, scale)},
            {pixels(rect.width, scale), pixels(rect.height, scale)}};
}

bridge::Point physical_screen_point(double x, double y, double primary_height, double scale) {
    return {pixels(x, scale), pixels(primary_height - y, scale)};
}

bridge::Rect physical_rect_in_window(const PointRect& rect, double window_height, double scale) {
    return physical_screen_rect(rect, window_height, scale);
}

}  // namespace tallowick::shell::cocoa
