#pragma once
// UTF-8, decoded and encoded one way throughout the shell: a sequence is well-formed as
// the Unicode Standard's table 3-7 says, and an ill-formed one decodes as U+FFFD over its
// maximal well-formed prefix (at least one byte), as the Encoding Standard's UTF-8 decoder
// does (https://encoding.spec.whatwg.org/#utf-8-decoder). Standard library only.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowick::utf8 {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Sequence {
    char32_t code_point;  // U+FFFD when not well-formed
    std::size_t length;   // bytes taken; at least 1
    bool well_formed;
};

// The sequence that starts at `text[at]` (`at` < size).
[[nodiscard]] Sequence decode_at(std::string_view text, std::size_t at) noexcept;

// Decodes the code point that starts at `at` and advances `at` past it.
char32_t decode_next(std::string_view text, std::size_t& at) noexcept;

// Decodes the code point that ends at `at` (> 0) and moves `at` back to its first byte; a
// byte that ends no well-formed sequence decodes alone as U+FFFD.
char32_t decode_previous(std::string_view text, std::size_t& at) noexcept;

void append(std::string& out, char32_t code_point);

[[nodiscard]] bool is_valid(std::string_view text) noexcept;

// The offset of the first byte of the first ill-formed sequence, or npos.
[[nodiscard]] std::size_t find_invalid(std::string_view text) noexcept;

// Writes `input` with every ill-formed sequence replaced by U+FFFD. Returns false, writing
// nothing, when the input is already well-formed.
bool repair(std::string_view input, std::string& out);

// `text` with every ill-formed sequence replaced by U+FFFD.
[[nodiscard]] std::string to_valid(std::string_view text);

[[nodiscard]] inline bool is_ascii(std::string_view text) noexcept {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace tallowick::utf8
