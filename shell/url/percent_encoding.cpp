#include "percent_encoding.h"

#include "code_points.h"

namespace tallowick::url::detail {

void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set) {
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (!set.contains(input[i])) continue;
        out.append(input.data() + run_start, i - run_start);
        append_percent_encoded(out, input[i], set);
        run_start = i + 1;
    }
    out.append(input.data() + run_start, input.size() - run_start);
}

void append_percent_decoded(std::string& out, std::string_view input) {
    // 1-2. For each byte: a "%" followed by two hex digits is the byte they name;
    // anything else is itself.
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
            is_ascii_hex_digit(input[i + 2])) {
            out.push_back(
                static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when ill-formed.
// The ranges are those of the Unicode Standard's table 3-7.
std::size_t well_formed_sequence_length(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    auto at = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = at(i);
        return b >= lo && b <= hi;
    };
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2) ? 3 : 0;
    if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (b0 == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b0 == 0xF0) return cont(1, 0x90, 0xBF) && cont(2) && cont(3) ? 4 : 0;
    if (b0 >= 0xF1 && b0 <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b0 == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// How many bytes of an ill-formed sequence one U+FFFD replaces: the maximal prefix of
// a well-formed sequence, at least one byte (the Encoding Standard's decoder).
std::size_t ill_formed_prefix_length(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    unsigned needed = 0, lower = 0x80, upper = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        needed = 1;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        needed = 2;
        if (b0 == 0xE0) lower = 0xA0;
        if (b0 == 0xED) upper = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        needed = 3;
        if (b0 == 0xF0) lower = 0x90;
        if (b0 == 0xF4) upper = 0x8F;
    } else {
        return 1;
    }
    std::size_t i = 1;
    for (; i <= needed && i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < lower || b > upper) break;
        lower = 0x80;
        upper = 0xBF;
    }
    return i;
}

}  // namespace

bool repair_utf8(std::string_view input, std::string& out) {
    std::size_t i = 0;
    while (i < input.size() && static_cast<unsigned char>(input[i]) < 0x80) ++i;
    std::size_t first_bad = std::string_view::npos;
    for (std::size_t j = i; j < input.size();) {
        const std::size_t n = well_formed_sequence_length(input.substr(j));
        if (n == 0) {
            first_bad = j;
            break;
        }
        j += n;
    }
    if (first_bad == std::string_view::npos) return false;
    out.assign(input.substr(0, first_bad));
    for (std::size_t j = first_bad; j < input.size();) {
        const std::size_t n = well_formed_sequence_length(input.substr(j));
        if (n != 0) {
            out.append(input.substr(j, n));
            j += n;
        } else {
            out.append("\xEF\xBF\xBD");
            j += ill_formed_prefix_length(input.substr(j));
        }
    }
    return true;
}

}  // namespace tallowick::url::detail
