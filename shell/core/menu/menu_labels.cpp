#include "menu_labels.h"

#include <cstddef>

#include "utf8.h"

namespace tallowick::shell {
namespace {

// The White_Space property of Unicode's PropList.txt.
bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::expected<std::string_view, MenuError> trim_unicode_white_space(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Sequence character = utf8::decode_at(text, at);
        if (!character.well_formed) {
            return std::unexpected(
                MenuError{"text is not valid UTF-8 (byte " + std::to_string(at) + ")"});
        }
        if (!is_unicode_white_space(character.code_point)) {
            if (begin == text.size()) begin = at;
            end = at + character.length;
        }
        at += character.length;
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
