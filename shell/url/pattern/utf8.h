#pragma once
// UTF-8 helpers shared by the URL Pattern sources. Strings are UTF-8 throughout;
// the API entry points turn their inputs into valid UTF-8 first (the effect of the
// USVString conversion), so the decoders below only meet invalid bytes defensively.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowick::url::pattern {

inline constexpr char32_t replacement_character = 0xFFFD;

// Decodes the code point that starts at `i` and advances `i` past it. An invalid or
// truncated sequence decodes as U+FFFD and advances by one byte.
char32_t decode_next(std::string_view s, std::size_t& i) noexcept;

// Decodes the code point that ends at `i` and moves `i` back to its first byte.
char32_t decode_previous(std::string_view s, std::size_t& i) noexcept;

void append_utf8(std::string& out, char32_t c);

[[nodiscard]] bool is_valid_utf8(std::string_view s) noexcept;

// https://webidl.spec.whatwg.org/#es-USVString: invalid sequences become U+FFFD.
[[nodiscard]] std::string to_usv_string(std::string_view s);

[[nodiscard]] inline bool is_ascii(std::string_view s) noexcept {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace tallowick::url::pattern
