/*
 * Decodes a picture by passing all its data to a GdkPixbuf loader, then copies the result into
 * packed RGBA rows. The loader is written to and closed before its pixbuf is read, and each
 * failure comes back as a message naming the format. The pixbuf belongs to the loader, so the copy
 * must be finished before the loader's handle goes.
 */
#include "image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "gobject_ptr.h"

namespace tallowick::shell::gtk {

std::expected<bridge::Image, std::string> decode_image(const bridge::EncodedImageInfo& info,
                                                       std::span<const std::uint8_t> data) {
    const std::string type(bridge::image_format_name(info.format));
    // A null error gives the general text, for results that are unusable though the loader
    // reported nothing.
    const auto failed = [&type](const GErrorPtr& error) {
        return std::unexpected("the " + type + " image cannot be read: " +
                               (error ? error->message : "the data is damaged or cut short"));
    };
    GErrorPtr error;
    GObjectPtr<GdkPixbufLoader> loader(
        gdk_pixbuf_loader_new_with_type(type.c_str(), GErrorOut(error)));
    if (!loader) return failed(error);
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), data.data(), data.size(), GErrorOut(error));
    // Closed in every case, so that the loader lets go of what it holds.
    GErrorPtr close_error;
    const bool closed = gdk_pixbuf_loader_close(loader.get(), GErrorOut(close_error));
    if (!written) return failed(error);
    if (!closed) return failed(close_error);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (pixbuf == nullptr || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
        return failed(nullptr);
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    // The signs are checked before the casts, where a negative size would turn into a huge one.
    // With 64 by 64 in `info`, 65 by 64 is refused, but a smaller picture passes and keeps its
    // decoded size.
    if (width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) > info.width ||
        static_cast<std::uint32_t>(height) > info.height) {
        return std::unexpected("the " + type + " image is larger than its header says");
    }
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // The loop below steps by `channels` and reads a fourth byte only when there is alpha, so the
    // two must agree.
    if (channels != (alpha ? 4 : 3)) return failed(nullptr);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

    bridge::Image image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::uint8_t* out = image.rgba.data();
    for (int row = 0; row < height; ++row) {
        // Rows may end in padding: 5 RGB pixels take 15 bytes but may have a stride of 16. Each
        // row therefore starts from the stride, not where the last one ended.
        const guint8* in = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        for (int column = 0; column < width; ++column, in += channels, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = alpha ? in[3] : 0xFF;
        }
    }
    return image;
}

}  // namespace tallowick::shell::gtk
