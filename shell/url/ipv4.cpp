// IPv4 addresses in every notation the URL Standard accepts: 1 to 4 parts, each
// decimal, octal ("0" prefix) or hexadecimal ("0x" prefix).

#include <optional>

#include "code_points.h"
#include "host.h"

namespace tallowick::url::detail {

namespace {

// Values above this cannot be a valid address part; bigger numbers saturate here.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// https://url.spec.whatwg.org/#ipv4-number-parser (the validation flag is not needed).
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    // 1. The empty string is not a number.
    if (input.empty()) return std::nullopt;
    // 2-4. Choose the radix from the prefix and remove the prefix.
    int radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    // 5. A bare prefix is zero.
    if (input.empty()) return 0;
    // 6-7. Every code point must be a digit of the radix.
    std::uint64_t value = 0;
    for (char c : input) {
        int digit;
        if (radix == 16 && is_ascii_hex_digit(c))
            digit = hex_value(c);
        else if (radix == 10 && is_ascii_digit(c))
            digit = c - '0';
        else if (radix == 8 && c >= '0' && c <= '7')
            digit = c - '0';
        else
            return std::nullopt;
        value = value * radix + digit;
        if (value > kSaturated) value = kSaturated;
    }
    return value;
}

}  // namespace

std::expected<std::uint32_t, Failure> parse_ipv4(std::string_view input) {
    // 1-2. Split on "."; one trailing empty part is allowed.
    std::array<std::string_view, 5> parts{};
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t dot = input.find('.', start);
        const std::string_view part = input.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // 3. More than four parts is a failure.
        if (count == parts.size()) return std::unexpected("IPv4 address has too many parts");
        parts[count++] = part;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts[count - 1].empty() && count > 1) --count;
    if (count > 4) return std::unexpected("IPv4 address has too many parts");
    // 4-5. Parse every part as a number.
    std::array<std::uint64_t, 4> numbers{};
    for (std::size_t i = 0; i < count; ++i) {
        const auto number = parse_ipv4_number(parts[i]);
        if (!number) return std::unexpected("IPv4 address has a part that is not a number");
        numbers[i] = *number;
    }
    // 6-7. Every part but the last must fit in a byte.
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (numbers[i] > 255) return std::unexpected("IPv4 address part is out of range");
    // 8. The last part fills the remaining bytes.
    if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count))))
        return std::unexpected("IPv4 address is out of range");
    // 9-10. Combine.
    std::uint64_t ipv4 = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

bool ends_in_a_number(std::string_view input) {
    // 1-2. Drop one trailing empty part (a trailing ".").
    if (input.empty()) return false;
    if (input.back() == '.') {
        input.remove_suffix(1);
        if (input.empty()) return false;
    }
    // 3. The last part.
    const std::size_t dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    // 4. All ASCII digits.
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last) all_digits = all_digits && is_ascii_digit(c);
        if (all_digits) return true;
    }
    // 5. Or a number in another radix ("0x1F").
    return parse_ipv4_number(last).has_value();
}

void serialize_ipv4(std::uint32_t address, std::string& out) {
    for (int i = 3; i >= 0; --i) {
        const unsigned n = (address >> (8 * i)) & 0xFF;
        if (n >= 100) out.push_back(static_cast<char>('0' + n / 100));
        if (n >= 10) out.push_back(static_cast<char>('0' + n / 10 % 10));
        out.push_back(static_cast<char>('0' + n % 10));
        if (i != 0) out.push_back('.');
    }
}

}  // namespace tallowick::url::detail
