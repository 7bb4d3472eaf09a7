#include "utf8.h"

namespace tallowick::utf8 {

Sequence decode_at(std::string_view text, std::size_t at) noexcept {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1, true};

    // The lead byte gives the length, the value bits and the range of the first
    // continuation byte (narrower after E0, ED, F0 and F4: no overlong forms, surrogates
    // or values above U+10FFFF).
    std::size_t length = 0;
    char32_t code_point = 0;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code_point = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code_point = lead & 0x0FU;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code_point = lead & 0x07U;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        return {kReplacementCharacter, 1, false};
    }
    std::size_t taken = 1;
    for (; taken < length; ++taken) {
        if (at + taken >= text.size()) return {kReplacementCharacter, taken, false};
        const auto next = static_cast<unsigned char>(text[at + taken]);
        if (next < lower || next > upper) return {kReplacementCharacter, taken, false};
        code_point = (code_point << 6) | (next & 0x3FU);
        lower = 0x80;
        upper = 0xBF;
    }
    return {code_point, length, true};
}

char32_t decode_next(std::string_view text, std::size_t& at) noexcept {
    const Sequence sequence = decode_at(text, at);
    at += sequence.length;
    return sequence.code_point;
}

char32_t decode_previous(std::string_view text, std::size_t& at) noexcept {
    std::size_t start = at - 1;
    // A sequence is at most four bytes: step back over up to three continuation bytes.
    for (int k = 0; k < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
         ++k) {
        --start;
    }
    const Sequence sequence = decode_at(text, start);
    if (!sequence.well_formed || start + sequence.length != at) {
        at -= 1;
        return kReplacementCharacter;
    }
    at = start;
    return sequence.code_point;
}

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::size_t find_invalid(std::string_view text) noexcept {
    std::size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    while (at < text.size()) {
        const Sequence sequence = decode_at(text, at);
        if (!sequence.well_formed) return at;
        at += sequence.length;
    }
    return std::string_view::npos;
}

bool is_valid(std::string_view text) noexcept {
    return find_invalid(text) == std::string_view::npos;
}

bool repair(std::string_view input, std::string& out) {
    const std::size_t first_bad = find_invalid(input);
    if (first_bad == std::string_view::npos) return false;
    out.assign(input.substr(0, first_bad));
    for (std::size_t at = first_bad; at < input.size();) {
        const Sequence sequence = decode_at(input, at);
        if (sequence.well_formed) {
            out.append(input.substr(at, sequence.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        at += sequence.length;
    }
    return true;
}

std::string to_valid(std::string_view text) {
    std::string out;
    if (!repair(text, out)) out.assign(text);
    return out;
}

}  // namespace tallowick::utf8
