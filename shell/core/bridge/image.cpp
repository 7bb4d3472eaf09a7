#include "image.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace tallowick::shell::bridge {
namespace {

using Data = std::span<const std::uint8_t>;

std::string to_text(std::uint64_t value) { return std::to_string(value); }

bool starts_with(Data data, std::span<const std::uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

std::optional<std::uint32_t> u16_le(Data data, std::size_t at) {
    if (at + 2 > data.size()) return std::nullopt;
    return static_cast<std::uint32_t>(data[at] | (data[at + 1] << 8));
}
std::optional<std::uint32_t> u16_be(Data data, std::size_t at) {
    if (at + 2 > data.size()) return std::nullopt;
    return static_cast<std::uint32_t>((data[at] << 8) | data[at + 1]);
}
std::optional<std::uint32_t> u32_le(Data data, std::size_t at) {
    if (at + 4 > data.size()) return std::nullopt;
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) |
           (static_cast<std::uint32_t>(data[at + 3]) << 24);
}
std::optional<std::uint32_t> u32_be(Data data, std::size_t at) {
    if (at + 4 > data.size()) return std::nullopt;
    return (static_cast<std::uint32_t>(data[at]) << 24) |
           (static_cast<std::uint32_t>(data[at + 1]) << 16) |
           (static_cast<std::uint32_t>(data[at + 2]) << 8) |
           static_cast<std::uint32_t>(data[at + 3]);
}
// A signed 32-bit little-endian value's magnitude (BMP heights are negative top-down).
std::optional<std::uint64_t> i32_le_magnitude(Data data, std::size_t at) {
    const auto value = u32_le(data, at);
    if (!value) return std::nullopt;
    const auto as_signed = static_cast<std::int64_t>(static_cast<std::int32_t>(*value));
    return static_cast<std::uint64_t>(as_signed < 0 ? -as_signed : as_signed);
}

struct Dimensions {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};
using Found = std::expected<Dimensions, std::string>;

std::unexpected<std::string> cut_short(std::string_view format) {
    return std::unexpected("the " + std::string(format) + " image's header is cut short");
}

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The signature, then the IHDR chunk (length, type, width, height, ...).
Found png_dimensions(Data data) {
    const auto width = u32_be(data, 16);
    const auto height = u32_be(data, 20);
    if (!width || !height) return cut_short("PNG");
    if (!(data[12] == 'I' && data[13] == 'H' && data[14] == 'D' && data[15] == 'R')) {
        return std::unexpected("the PNG image does not start with its header chunk");
    }
    // Every chunk (length, type, data, CRC) must be whole, up to the end chunk, and the
    // image data chunks must hold something: the decoder would otherwise answer a picture
    // cut short with the rows it got, and one without data with a blank picture.
    const auto is_chunk = [&data](std::size_t at, std::string_view type) {
        return std::equal(type.begin(), type.end(), data.begin() + at + 4);
    };
    std::uint64_t image_data = 0;
    std::size_t at = 8;
    while (true) {
        const auto length = u32_be(data, at);
        if (!length || *length > data.size() || at + 12 + *length > data.size()) {
            return std::unexpected("the PNG image is cut short");
        }
        if (is_chunk(at, "IEND")) break;
        if (is_chunk(at, "IDAT")) image_data += *length;
        at += 12 + *length;
    }
    if (image_data == 0) return std::unexpected("the PNG image holds no image data");
    return Dimensions{*width, *height};
}

// The logical screen, widened to hold every frame's image descriptor, so that no frame
// can declare more than the check allows. Blocks: extensions (0x21, label, sub-blocks),
// images (0x2C, descriptor, optional colour table, code size, sub-blocks), trailer (0x3B).
// The walk must reach the trailer: the decoder would answer a picture cut short with the
// frames it got.
Found gif_dimensions(Data data) {
    const auto width = u16_le(data, 6);
    const auto height = u16_le(data, 8);
    if (!width || !height || data.size() < 13) return cut_short("GIF");
    Dimensions largest{*width, *height};
    const auto colour_table_size = [](std::uint8_t packed) -> std::size_t {
        return (packed & 0x80) != 0 ? 3u << ((packed & 0x07) + 1) : 0u;
    };
    const auto skip_sub_blocks = [&data](std::size_t at) {
        while (at < data.size() && data[at] != 0) at += std::size_t{data[at]} + 1;
        return at + 1;
    };
    std::size_t at = 13 + colour_table_size(data[10]);
    while (true) {
        if (at >= data.size()) return std::unexpected("the GIF image is cut short");
        const std::uint8_t block = data[at];
        if (block == 0x3B) break;
        if (block == 0x21) {
            at = skip_sub_blocks(at + 2);
        } else if (block == 0x2C) {
            const auto left = u16_le(data, at + 1);
            const auto top = u16_le(data, at + 3);
            const auto frame_width = u16_le(data, at + 5);
            const auto frame_height = u16_le(data, at + 7);
            if (!left || !top || !frame_width || !frame_height || at + 9 >= data.size()) {
                return std::unexpected("the GIF image is cut short");
            }
            largest = {std::max<std::uint64_t>(largest.width, *left + *frame_width),
                       std::max<std::uint64_t>(largest.height, *top + *frame_height)};
            at = skip_sub_blocks(at + 10 + colour_table_size(data[at + 9]) + 1);
        } else {
            return std::unexpected("the GIF image's blocks are malformed");
        }
    }
    return largest;
}

// The file header (14 bytes), then the DIB header: the old 12-byte core header has 16-bit
// sizes, every later header signed 32-bit ones.
Found bmp_dimensions(Data data) {
    const auto header_size = u32_le(data, 14);
    if (!header_size) return cut_short("BMP");
    if (*header_size == 12) {
        const auto width = u16_le(data, 18);
        const auto height = u16_le(data, 20);
        if (!width || !height) return cut_short("BMP");
        return Dimensions{*width, *height};
    }
    const auto width = i32_le_magnitude(data, 18);
    const auto height = i32_le_magnitude(data, 22);
    if (!width || !height) return cut_short("BMP");
    return Dimensions{*width, *height};
}

// Markers up to the first start-of-frame, which holds the size. Markers without a length:
// TEM (0x01) and the restart markers (0xD0-0xD7).
Found jpeg_dimensions(Data data) {
    std::size_t at = 2;
    while (true) {
        if (at >= data.size()) return cut_short("JPEG");
        if (data[at] != 0xFF) return std::unexpected("the JPEG image's markers are malformed");
        while (at < data.size() && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= data.size()) return cut_short("JPEG");
        const std::uint8_t marker = data[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) {
            return std::unexpected("the JPEG image has no frame header");
        }
        const auto length = u16_be(data, at);
        if (!length) return cut_short("JPEG");
        const bool start_of_frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (start_of_frame) {
            const auto height = u16_be(data, at + 3);
            const auto width = u16_be(data, at + 5);
            if (!width || !height) return cut_short("JPEG");
            // The end-of-image marker follows the frame (0xFF in the coded data is always
            // followed by 0x00 or a restart marker); the decoder would fill a picture cut
            // short with grey.
            bool ended = false;
            for (std::size_t next = at + *length; next + 1 < data.size() && !ended; ++next) {
                ended = data[next] == 0xFF && data[next + 1] == 0xD9;
            }
            if (!ended) return std::unexpected("the JPEG image is cut short");
            return Dimensions{*width, *height};
        }
        if (*length < 2) return std::unexpected("the JPEG image's markers are malformed");
        at += *length;
    }
}

// The directory (count, then 16 bytes an icon: width and height with 0 for 256, ..., data
// size and offset); each icon's own data is a PNG or a DIB whose header may declare more
// than the directory says (a DIB's height counts its mask too), so the largest wins.
Found ico_dimensions(Data data) {
    const auto count = u16_le(data, 4);
    if (!count) return cut_short("ICO");
    if (*count == 0) return std::unexpected("the ICO image holds no icons");
    Dimensions largest;
    for (std::size_t index = 0; index < *count; ++index) {
        const std::size_t entry = 6 + index * 16;
        const auto size = u32_le(data, entry + 8);
        const auto offset = u32_le(data, entry + 12);
        if (!size || !offset) return cut_short("ICO");
        Dimensions icon{data[entry] == 0 ? 256u : data[entry],
                        data[entry + 1] == 0 ? 256u : data[entry + 1]};
        if (*offset >= data.size()) return cut_short("ICO");
        const Data own = data.subspan(*offset);
        if (starts_with(own, kPngSignature)) {
            auto png = png_dimensions(own);
            if (!png) return png;
            icon = {std::max(icon.width, png->width), std::max(icon.height, png->height)};
        } else {
            const auto width = i32_le_magnitude(own, 4);
            const auto height = i32_le_magnitude(own, 8);
            const auto bits = u16_le(own, 14);
            if (!width || !height || !bits) return cut_short("ICO");
            // The platform's decoder turns palette icons of fewer than 8 bits a pixel into
            // wrong pixels (1-bit ones come out black): refused rather than shown wrong.
            if (*bits < 8) {
                return std::unexpected("the ICO image's " + to_text(*width) + "x" +
                                       to_text(*height / 2) + " icon has " + to_text(*bits) +
                                       " bit" + (*bits == 1 ? "" : "s") +
                                       " a pixel, which the shell does not read: save it with "
                                       "8, 24 or 32 bits a pixel, or as PNG");
            }
            icon = {std::max(icon.width, *width), std::max(icon.height, *height / 2)};
        }
        largest = {std::max(largest.width, icon.width), std::max(largest.height, icon.height)};
    }
    return largest;
}

}  // namespace

std::expected<void, std::string> check_image_size(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        return std::unexpected("an image needs a width and a height of at least 1 pixel (got " +
                               to_text(width) + "x" + to_text(height) + ")");
    }
    if (width > kMaxImageSide || height > kMaxImageSide) {
        return std::unexpected("the image is too large: " + to_text(width) + "x" + to_text(height) +
                               " pixels (at most " + to_text(kMaxImageSide) + " a side)");
    }
    if (width * height * 4 > kMaxImageBytes) {
        return std::unexpected("the image is too large: " + to_text(width) + "x" + to_text(height) +
                               " pixels need more than " + to_text(kMaxImageBytes >> 20) + " MiB");
    }
    return {};
}

std::expected<void, std::string> check_image_budget(std::uint64_t live_bytes, std::uint64_t width,
                                                    std::uint64_t height) {
    const bool sides_bounded = width <= kMaxImageSide && height <= kMaxImageSide;
    if (sides_bounded && live_bytes + width * height * 4 <= kMaxLiveImageBytes) return {};
    return std::unexpected("the images kept for pages would pass " +
                           to_text(kMaxLiveImageBytes >> 20) + " MiB (" +
                           to_text(live_bytes >> 20) +
                           " MiB kept now): close images with "
                           "plugin:resources|close first");
}

std::expected<Image, std::string> make_image(std::uint64_t width, std::uint64_t height,
                                             std::vector<std::uint8_t> rgba) {
    if (auto allowed = check_image_size(width, height); !allowed) {
        return std::unexpected(allowed.error());
    }
    const std::uint64_t expected = width * height * 4;
    if (rgba.size() != expected) {
        return std::unexpected("the RGBA data has " + to_text(rgba.size()) + " bytes; a " +
                               to_text(width) + "x" + to_text(height) + " image needs " +
                               to_text(expected));
    }
    return Image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                 std::move(rgba)};
}

std::string_view image_format_name(ImageFormat format) {
    switch (format) {
        case ImageFormat::png:
            return "png";
        case ImageFormat::jpeg:
            return "jpeg";
        case ImageFormat::gif:
            return "gif";
        case ImageFormat::bmp:
            return "bmp";
        case ImageFormat::ico:
            return "ico";
    }
    return "png";
}

std::expected<EncodedImageInfo, std::string> inspect_encoded_image(Data data) {
    if (data.size() > kMaxEncodedImageBytes) {
        return std::unexpected("the encoded image is too large: " + to_text(data.size()) +
                               " bytes (at most " + to_text(kMaxEncodedImageBytes >> 20) + " MiB)");
    }
    constexpr std::array<std::uint8_t, 3> kJpeg = {0xFF, 0xD8, 0xFF};
    constexpr std::array<std::uint8_t, 6> kGif87 = {'G', 'I', 'F', '8', '7', 'a'};
    constexpr std::array<std::uint8_t, 6> kGif89 = {'G', 'I', 'F', '8', '9', 'a'};
    constexpr std::array<std::uint8_t, 2> kBmp = {'B', 'M'};
    constexpr std::array<std::uint8_t, 4> kIco = {0, 0, 1, 0};

    ImageFormat format;
    Found found;
    if (starts_with(data, kPngSignature)) {
        format = ImageFormat::png;
        found = png_dimensions(data);
    } else if (starts_with(data, kJpeg)) {
        format = ImageFormat::jpeg;
        found = jpeg_dimensions(data);
    } else if (starts_with(data, kGif87) || starts_with(data, kGif89)) {
        format = ImageFormat::gif;
        found = gif_dimensions(data);
    } else if (starts_with(data, kBmp)) {
        format = ImageFormat::bmp;
        found = bmp_dimensions(data);
    } else if (starts_with(data, kIco)) {
        format = ImageFormat::ico;
        found = ico_dimensions(data);
    } else {
        return std::unexpected(
            "unsupported image format: the shell reads PNG, JPEG, GIF, BMP and ICO images");
    }
    if (!found) return std::unexpected(found.error());
    if (auto allowed = check_image_size(found->width, found->height); !allowed) {
        return std::unexpected(allowed.error());
    }
    return EncodedImageInfo{format, static_cast<std::uint32_t>(found->width),
                            static_cast<std::uint32_t>(found->height)};
}

}  // namespace tallowick::shell::bridge
