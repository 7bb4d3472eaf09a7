#pragma once
// Pixels as AppKit's bitmaps hold them, in the core's form.

#include <cstdint>
#include <span>

namespace tallowick::shell::cocoa {

// Turns 8-bit RGBA with premultiplied alpha (what drawing into an AppKit bitmap gives)
// into RGBA with straight alpha, in place: each colour divided by its alpha, rounded to
// the nearest. Fully transparent pixels become transparent black.
void unpremultiply_rgba(std::span<std::uint8_t> rgba);

}  // namespace tallowick::shell::cocoa
