/*
 * Builds the JSON bodies of the drag events, with one shared conversion to physical pixels.
 */
#include "drag_events.h"

#include <cmath>

namespace tallowick::shell::engine {

nlohmann::json drag_position(double x, double y, int scale_factor) {
    // A scale of 0 or less counts as 1. Rounding follows the multiplication: 10.4 at scale 2 gives
    // 21, not 20.
    const int scale = scale_factor > 0 ? scale_factor : 1;
    return {{"x", static_cast<long long>(std::lround(x * scale))},
            {"y", static_cast<long long>(std::lround(y * scale))}};
}

nlohmann::json drag_payload(const std::vector<std::string>& paths, double x, double y,
                            int scale_factor) {
    return {{"paths", paths}, {"position", drag_position(x, y, scale_factor)}};
}

nlohmann::json drag_over_payload(double x, double y, int scale_factor) {
    return {{"position", drag_position(x, y, scale_factor)}};
}

}  // namespace tallowick::shell::engine
