#pragma once
// Z85: binary data as printable text, four bytes to five characters
// (https://rfc.zeromq.org/spec/32/).

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick::z85 {

struct Z85Error {
    std::string message;
};

// Encodes `bytes`, whose length must be a multiple of 4.
[[nodiscard]] std::expected<std::string, Z85Error> encode(std::span<const std::uint8_t> bytes);

// Decodes `text`, whose length must be a multiple of 5, made of Z85 characters only, with
// every group of five standing for a value below 2^32.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, Z85Error> decode(std::string_view text);

}  // namespace tallowick::z85
