// IPv6 addresses: https://url.spec.whatwg.org/#concept-ipv6

#include "code_points.h"
#include "host.h"

namespace tallowick::url::detail {

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::expected<Ipv6Address, Failure> parse_ipv6(std::string_view input) {
    // 1-4. address, pieceIndex, compress, pointer.
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::ptrdiff_t compress = -1;
    std::size_t pointer = 0;
    const std::size_t size = input.size();
    auto at = [&](std::size_t i) { return i < size ? input[i] : '\0'; };
    // 5. A leading "::".
    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':')
            return std::unexpected("IPv6 address starts with a single \":\"");
        pointer += 2;
        ++piece_index;
        compress = static_cast<std::ptrdiff_t>(piece_index);
    }
    // 6. While c is not the EOF code point.
    while (pointer < size) {
        // 6.1. Too many pieces.
        if (piece_index == 8) return std::unexpected("IPv6 address has too many pieces");
        // 6.2. "::" compresses.
        if (input[pointer] == ':') {
            if (compress != -1) return std::unexpected("IPv6 address has more than one \"::\"");
            ++pointer;
            ++piece_index;
            compress = static_cast<std::ptrdiff_t>(piece_index);
            continue;
        }
        // 6.3-6.4. Up to four hex digits.
        unsigned value = 0, length = 0;
        while (length < 4 && pointer < size && is_ascii_hex_digit(input[pointer])) {
            value = value * 0x10 + static_cast<unsigned>(hex_value(input[pointer]));
            ++pointer;
            ++length;
        }
        // 6.5. An embedded IPv4 address.
        if (at(pointer) == '.') {
            if (length == 0) return std::unexpected("IPv6 address has an empty IPv4 part");
            pointer -= length;
            if (piece_index > 6) return std::unexpected("IPv6 address has an IPv4 part too late");
            unsigned numbers_seen = 0;
            while (pointer < size) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (input[pointer] == '.' && numbers_seen < 4)
                        ++pointer;
                    else
                        return std::unexpected("IPv6 address has an invalid IPv4 part");
                }
                if (!is_ascii_digit(at(pointer)))
                    return std::unexpected("IPv6 address has an invalid IPv4 part");
                while (is_ascii_digit(at(pointer))) {
                    const int number = input[pointer] - '0';
                    if (ipv4_piece == -1)
                        ipv4_piece = number;
                    else if (ipv4_piece == 0)
                        return std::unexpected("IPv6 address has an IPv4 part with a leading zero");
                    else
                        ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255)
                        return std::unexpected("IPv6 address has an IPv4 part out of range");
                    ++pointer;
                }
                address[piece_index] =
                    static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return std::unexpected("IPv6 address has a short IPv4 part");
            break;
        }
        // 6.6. A ":" separates pieces; it may not end the address.
        if (at(pointer) == ':') {
            ++pointer;
            if (pointer >= size) return std::unexpected("IPv6 address ends with a single \":\"");
        } else if (pointer < size) {
            return std::unexpected("IPv6 address has an invalid code point");
        }
        // 6.7-6.8.
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    // 7. Move the pieces after "::" to the end.
    if (compress != -1) {
        std::ptrdiff_t swaps = static_cast<std::ptrdiff_t>(piece_index) - compress;
        std::size_t index = 7;
        while (index != 0 && swaps > 0) {
            std::swap(address[index], address[static_cast<std::size_t>(compress + swaps - 1)]);
            --index;
            --swaps;
        }
    } else if (piece_index != 8) {
        // 8. Without "::" all eight pieces are needed.
        return std::unexpected("IPv6 address has too few pieces");
    }
    return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
void serialize_ipv6(const Ipv6Address& address, std::string& out) {
    // 1-2. compress: the first longest run of two or more zero pieces.
    int compress = -1, best_length = 1;
    for (int i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_length) {
            best_length = j - i;
            compress = i;
        }
        i = j;
    }
    // 3-4. Serialise the pieces, "::" in place of the compressed run.
    static constexpr char hex[] = "0123456789abcdef";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (compress == i) {
            out.append(i == 0 ? "::" : ":");
            ignore0 = true;
            continue;
        }
        const unsigned piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (piece >> shift) & 0xF;
            if (digit != 0 || started || shift == 0) {
                out.push_back(hex[digit]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
}

}  // namespace tallowick::url::detail
