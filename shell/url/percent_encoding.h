#pragma once
// Percent-encode sets and percent-decoding: https://url.spec.whatwg.org/#percent-encoded-bytes

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallowick::url::detail {

// A percent-encode set as a 256-entry table over bytes: true means "encode".
class EncodeSet {
public:
    constexpr bool contains(unsigned char byte) const {
        return (bits_[byte >> 6] >> (byte & 63)) & 1;
    }
    constexpr bool contains(char c) const { return contains(static_cast<unsigned char>(c)); }
    // This set plus the given ASCII code points.
    constexpr EncodeSet with(std::string_view extra) const {
        EncodeSet out = *this;
        for (char c : extra) out.add(static_cast<unsigned char>(c));
        return out;
    }
    // https://url.spec.whatwg.org/#c0-control-percent-encode-set
    static constexpr EncodeSet c0_control() {
        EncodeSet s;
        for (unsigned b = 0; b < 256; ++b)
            if (b <= 0x1F || b > 0x7E) s.add(static_cast<unsigned char>(b));
        return s;
    }

private:
    constexpr void add(unsigned char byte) { bits_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    std::array<std::uint64_t, 4> bits_{};
};

inline constexpr EncodeSet c0_control_set = EncodeSet::c0_control();
// https://url.spec.whatwg.org/#fragment-percent-encode-set
inline constexpr EncodeSet fragment_set = c0_control_set.with(" \"<>`");
// https://url.spec.whatwg.org/#query-percent-encode-set
inline constexpr EncodeSet query_set = c0_control_set.with(" \"#<>");
// https://url.spec.whatwg.org/#special-query-percent-encode-set
inline constexpr EncodeSet special_query_set = query_set.with("'");
// https://url.spec.whatwg.org/#path-percent-encode-set
inline constexpr EncodeSet path_set = query_set.with("?^`{}");
// https://url.spec.whatwg.org/#userinfo-percent-encode-set
inline constexpr EncodeSet userinfo_set = path_set.with("/:;=@[\\]|");
// https://url.spec.whatwg.org/#component-percent-encode-set
inline constexpr EncodeSet component_set = userinfo_set.with("$%&+,");
// https://url.spec.whatwg.org/#application-x-www-form-urlencoded-percent-encode-set
inline constexpr EncodeSet form_urlencoded_set = component_set.with("!'()~");

// Appends the byte, percent-encoded ("%XX", upper-case hex) when it is in the set.
inline void append_percent_encoded(std::string& out, char c, const EncodeSet& set) {
    if (!set.contains(c)) {
        out.push_back(c);
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    const char encoded[3] = {'%', hex[b >> 4], hex[b & 15]};
    out.append(encoded, 3);
}

// https://url.spec.whatwg.org/#string-utf-8-percent-encode on UTF-8 text: appends the
// input, each byte in the set percent-encoded. Runs that need no encoding are copied
// in one piece.
void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set);

// https://url.spec.whatwg.org/#percent-decode
void append_percent_decoded(std::string& out, std::string_view input);

}  // namespace tallowick::url::detail
