#include "ns_image.h"

#include <cstring>

namespace tallowick::shell::cocoa {

NSImage* ns_image_from_rgba(std::uint32_t width, std::uint32_t height,
                            std::span<const std::uint8_t> rgba, double points) {
    const std::size_t row = std::size_t{width} * 4;
    if (width == 0 || height == 0 || rgba.size() != row * height) return nil;
    NSBitmapImageRep* bitmap =
        [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:nullptr
                                                pixelsWide:static_cast<NSInteger>(width)
                                                pixelsHigh:static_cast<NSInteger>(height)
                                             bitsPerSample:8
                                           samplesPerPixel:4
                                                  hasAlpha:YES
                                                  isPlanar:NO
                                            colorSpaceName:NSDeviceRGBColorSpace
                                              bitmapFormat:NSBitmapFormatAlphaNonpremultiplied
                                               bytesPerRow:static_cast<NSInteger>(row)
                                              bitsPerPixel:32];
    if (bitmap == nil || [bitmap bitmapData] == nullptr) return nil;
    std::memcpy([bitmap bitmapData], rgba.data(), rgba.size());
    const double scale = points > 0 ? points / width : 1.0;
    NSImage* image = [[NSImage alloc] initWithSize:NSMakeSize(width * scale, height * scale)];
    [image addRepresentation:bitmap];
    return image;
}

}  // namespace tallowick::shell::cocoa
