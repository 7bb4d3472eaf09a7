#pragma once
// Pictures that pages hand to the shell: RGBA pixels with their size, the bounds every
// picture must keep, and the look at an encoded picture's header that tells its format
// and size before anything is decoded.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::shell::bridge {

// Bounds on every picture, so that no page can make the shell allocate without limit:
// at most kMaxImageSide pixels a side and kMaxImageBytes of RGBA pixels.
inline constexpr std::uint64_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t{64} << 20;
// And on all the images pages keep at once (their RGBA pixels).
inline constexpr std::uint64_t kMaxLiveImageBytes = std::uint64_t{256} << 20;
// An encoded picture (or a file read for one) is no larger than this either.
inline constexpr std::uint64_t kMaxEncodedImageBytes = kMaxImageBytes;

// Non-premultiplied RGBA, 8 bits a channel, rows top to bottom without padding.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    friend bool operator==(const Image&, const Image&) = default;
};

// Whether a picture of this size is allowed (both sides at least 1 and within the bounds).
[[nodiscard]] std::expected<void, std::string> check_image_size(std::uint64_t width,
                                                                std::uint64_t height);

// Whether a picture of this size fits beside `live_bytes` of images already kept, within
// kMaxLiveImageBytes. Checked before anything is decoded or kept.
[[nodiscard]] std::expected<void, std::string> check_image_budget(std::uint64_t live_bytes,
                                                                  std::uint64_t width,
                                                                  std::uint64_t height);

// A picture from raw RGBA pixels: the size is checked and the pixels must be exactly
// 4 x width x height bytes.
[[nodiscard]] std::expected<Image, std::string> make_image(std::uint64_t width,
                                                           std::uint64_t height,
                                                           std::vector<std::uint8_t> rgba);

// The encoded formats the shell reads; each is one whose size its header gives.
enum class ImageFormat : std::uint8_t { png, jpeg, gif, bmp, ico };

// The format's name, as image decoders name it ("png", "jpeg", "gif", "bmp", "ico").
[[nodiscard]] std::string_view image_format_name(ImageFormat format);

struct EncodedImageInfo {
    ImageFormat format = ImageFormat::png;
    // The largest picture the data declares (for an icon file: the largest of its icons).
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads the format and declared size from an encoded picture's header and checks the size
// (check_image_size); the pixels are not looked at. Unknown formats, a header cut short
// and sizes over the bounds are errors.
[[nodiscard]] std::expected<EncodedImageInfo, std::string> inspect_encoded_image(
    std::span<const std::uint8_t> data);

}  // namespace tallowick::shell::bridge
