#include "image_decoder.h"

#import <AppKit/AppKit.h>

#include <cstring>

#include "pixels.h"

namespace tallowick::shell::cocoa {

std::expected<bridge::Image, std::string> decode_image(const bridge::EncodedImageInfo& info,
                                                       std::span<const std::uint8_t> data) {
    const std::string type(bridge::image_format_name(info.format));
    NSBitmapImageRep* source =
        [NSBitmapImageRep imageRepWithData:[NSData dataWithBytes:data.data() length:data.size()]];
    if (source == nil) {
        return std::unexpected("the " + type +
                               " image cannot be read: the data is damaged or cut short");
    }
    const NSInteger width = [source pixelsWide];
    const NSInteger height = [source pixelsHigh];
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) > info.width ||
        static_cast<std::uint64_t>(height) > info.height) {
        return std::unexpected("the " + type + " image is larger than its header says");
    }
    // Drawn into a bitmap of one known layout (RGBA, 8 bits each, alpha premultiplied, as
    // AppKit draws), whatever the picture's own layout is.
    NSBitmapImageRep* target =
        [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:nullptr
                                                pixelsWide:width
                                                pixelsHigh:height
                                             bitsPerSample:8
                                           samplesPerPixel:4
                                                  hasAlpha:YES
                                                  isPlanar:NO
                                            colorSpaceName:NSDeviceRGBColorSpace
                                              bitmapFormat:0
                                               bytesPerRow:width * 4
                                              bitsPerPixel:32];
    NSGraphicsContext* context =
        target != nil ? [NSGraphicsContext graphicsContextWithBitmapImageRep:target] : nil;
    if (context == nil) {
        return std::unexpected("the " + type + " image cannot be read: no bitmap to draw it in");
    }
    [NSGraphicsContext saveGraphicsState];
    [NSGraphicsContext setCurrentContext:context];
    [source drawInRect:NSMakeRect(0, 0, width, height)];
    [NSGraphicsContext restoreGraphicsState];

    bridge::Image image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::memcpy(image.rgba.data(), [target bitmapData], image.rgba.size());
    unpremultiply_rgba(image.rgba);
    return image;
}

}  // namespace tallowick::shell::cocoa
