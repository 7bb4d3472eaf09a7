#include "menu_labels.h"

#include <cstddef>
#include <optional>

namespace tallowick::shell {
namespace {

struct DecodedCharacter {
    char32_t code_point;
    std::size_t length;
};

// Decodes the UTF-8 character that starts at `text[at]`, or nothing when the bytes there
// are not a well-formed sequence (RFC 3629, table 3-7 of the Unicode Standard).
std::optional<DecodedCharacter> decode_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return DecodedCharacter{lead, 1};

    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code_point = lead & 0x1FU, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code_point = lead & 0x0FU, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code_point = lead & 0x07U, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char continuation = byte(at + i);
        if ((continuation & 0xC0U) != 0x80U) return std::nullopt;
        code_point = (code_point << 6) | (continuation & 0x3FU);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < minimum || code_point > 0x10FFFF || surrogate) return std::nullopt;
    return DecodedCharacter{code_point, length};
}

// The White_Space property of Unicode's PropList.txt.
bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto character = decode_at(text, at);
        if (!character) return false;
        at += character->length;
    }
    return true;
}

std::expected<std::string_view, MenuError> trim_unicode_white_space(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto character = decode_at(text, at);
        if (!character) {
            return std::unexpected(
                MenuError{"text is not valid UTF-8 (byte " + std::to_string(at) + ")"});
        }
        if (!is_unicode_white_space(character->code_point)) {
            if (begin == text.size()) begin = at;
            end = at + character->length;
        }
        at += character->length;
    }
    if (begin >= end) return text.substr(0, 0);
    return text.substr(begin, end - begin);
}

std::string remove_ampersands(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '&') {
            result += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '&') {
            result += '&';
            ++at;
        }
    }
    return result;
}

std::expected<std::string, MenuError> name_bearing_label(std::string_view word,
                                                         std::string_view application_name) {
    std::string label;
    label.reserve(word.size() + 1 + application_name.size());
    label.append(word).append(" ").append(application_name);
    auto trimmed = trim_unicode_white_space(label);
    if (!trimmed) {
        return std::unexpected(MenuError{"the \"" + std::string(word) +
                                         "\" label: the application's name is not valid UTF-8"});
    }
    return std::string(*trimmed);
}

}  // namespace tallowick::shell
