#pragma once
// Pictures from the core (8-bit RGBA, not premultiplied, rows top down) as NSImages.

#import <AppKit/AppKit.h>

#include <cstdint>
#include <span>

namespace tallowick::shell::cocoa {

// A copy of the pixels as an image of `width` x `height` pixels shown at `points` wide
// (0: one point a pixel), or nil when the pixels do not match the size.
[[nodiscard]] NSImage* ns_image_from_rgba(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> rgba, double points = 0);

}  // namespace tallowick::shell::cocoa
