/*
 * Undoes alpha premultiplication pixel by pixel; trailing bytes short of a whole pixel stay
 * untouched.
 */
#include "pixels.h"

#include <algorithm>

namespace tallowick::shell::cocoa {

void unpremultiply_rgba(std::span<std::uint8_t> rgba) {
    for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
        const unsigned alpha = rgba[at + 3];
        if (alpha == 255) continue;
        for (std::size_t channel = at; channel < at + 3; ++channel) {
            // Adding half of alpha rounds the quotient: 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. A colour above its alpha would pass 255, hence the clamp.
            const unsigned value = alpha == 0 ? 0 : (rgba[channel] * 255U + alpha / 2) / alpha;
            rgba[channel] = static_cast<std::uint8_t>(std::min(value, 255U));
        }
    }
}

}  // namespace tallowick::shell::cocoa
