/*
 * Works out a monitor's scale from its pixels and logical size, and falls back to the toolkit's
 * whole scale when the numbers do not fit.
 */
#include "output_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tallowick::shell::bridge {

double output_scale(int logical_width, int logical_height, const std::optional<OutputMode>& mode,
                    int toolkit_scale) {
    const double whole = toolkit_scale;
    if (!mode || logical_width <= 0 || logical_height <= 0 || mode->width <= 0 ||
        mode->height <= 0) {
        return whole;
    }
    auto [width, height] = std::pair{mode->width, mode->height};
    if (mode->turned) std::swap(width, height);
    const double across = static_cast<double>(width) / logical_width;
    const double down = static_cast<double>(height) / logical_height;
    // Logical sizes are rounded to whole pixels, so the two ways agree only to a pixel.
    if (std::abs(across - down) > 1.0 / std::min(logical_width, logical_height) + kScaleStep) {
        return whole;
    }
    const double scale = std::round(across / kScaleStep) * kScaleStep;
    // With a toolkit scale of 2, 2880 pixels over 1920 logical ones give 1.5, which is kept;
    // exactly 1 or anything above 2 falls back to 2.
    if (scale <= whole - 1 || scale > whole) return whole;
    return scale;
}

}  // namespace tallowick::shell::bridge
