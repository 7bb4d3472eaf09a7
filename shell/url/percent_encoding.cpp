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

}  // namespace tallowick::url::detail
