#include "z85.h"

#include <array>

namespace tallowick::z85 {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

// Character -> digit, or -1 for characters outside the alphabet.
constexpr std::array<std::int8_t, 256> kDigits = [] {
    std::array<std::int8_t, 256> digits{};
    digits.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        digits[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return digits;
}();

}  // namespace

std::expected<std::string, Z85Error> encode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0) {
        return std::unexpected(Z85Error{"Z85 encodes whole groups of 4 bytes; got " +
                                        std::to_string(bytes.size()) + " bytes"});
    }
    std::string text;
    text.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) |
                              (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char group[5];
        for (int digit = 4; digit >= 0; --digit) {
            group[digit] = kAlphabet[value % 85];
            value /= 85;
        }
        text.append(group, 5);
    }
    return text;
}

std::expected<std::vector<std::uint8_t>, Z85Error> decode(std::string_view text) {
    if (text.size() % 5 != 0) {
        return std::unexpected(Z85Error{"Z85 text comes in groups of 5 characters; got " +
                                        std::to_string(text.size()) + " characters"});
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 5 * 4);
    for (std::size_t i = 0; i < text.size(); i += 5) {
        std::uint64_t value = 0;
        for (std::size_t j = i; j < i + 5; ++j) {
            const std::int8_t digit = kDigits[static_cast<unsigned char>(text[j])];
            if (digit < 0) {
                return std::unexpected(
                    Z85Error{"character " + std::to_string(j) + " is not a Z85 character"});
            }
            value = value * 85 + static_cast<std::uint64_t>(digit);
        }
        if (value > 0xFFFFFFFFu) {
            return std::unexpected(Z85Error{"the group at character " + std::to_string(i) +
                                            " stands for a value above 2^32 - 1"});
        }
        bytes.push_back(static_cast<std::uint8_t>(value >> 24));
        bytes.push_back(static_cast<std::uint8_t>(value >> 16));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

}  // namespace tallowick::z85
