#pragma once
// The scale a monitor really has. A toolkit that knows whole scales only (GTK 4.8) draws a
// monitor scaled by a fraction (1.5) at the next whole scale (2) and lets the compositor
// shrink the picture; the monitor's true scale is its current mode (its pixels) over its
// size in logical pixels, both of which a Wayland compositor reports.

#include <optional>

namespace tallowick::shell::bridge {

// An output's current mode as the compositor reports it, in the output's own orientation.
struct OutputMode {
    int width = 0;
    int height = 0;
    bool turned = false;  // shown turned a quarter (90 or 270 degrees): width and height swap
};

// The finest step a scale is known to: that of Wayland's fractional scales (1/120).
inline constexpr double kScaleStep = 1.0 / 120;

// The monitor's scale: `mode` over its logical size, to kScaleStep; the toolkit's whole
// scale when the mode is unknown or does not fit (not the same scale both ways, or not
// between the whole scale below the toolkit's and the toolkit's).
[[nodiscard]] double output_scale(int logical_width, int logical_height,
                                  const std::optional<OutputMode>& mode, int toolkit_scale);

}  // namespace tallowick::shell::bridge
