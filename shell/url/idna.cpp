// Domain to ASCII through ICU's UTS #46 implementation:
// https://url.spec.whatwg.org/#concept-domain-to-ascii

#include <unicode/uidna.h>

#include "code_points.h"
#include "host.h"
#include "utf8.h"

namespace tallowick::url::detail {

namespace {

// The options the URL Standard asks for with beStrict false: CheckBidi, CheckJoiners,
// nontransitional processing; no STD3 ASCII rules. ICU has no switches for
// CheckHyphens and VerifyDnsLength, so their errors are masked out below instead.
const UIDNA* uts46() {
    // Created once; ICU's UTS #46 object is immutable and safe to share between threads.
    static const UIDNA* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* idna =
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
        return U_SUCCESS(status) ? idna : nullptr;
    }();
    return instance;
}

// Errors that CheckHyphens=false and VerifyDnsLength=false tell us to ignore.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// UTS #46 data changes since Unicode 15.0, the version of the tables in the ICU we
// build against (ICU 72): code points of Unicode 15.0 that the current mapping table
// maps or ignores where ICU's tables still disallow them (capital letters whose
// lower-case form is valid, and default-ignorable code points other than bidi controls
// and tags). Applied to the input before ICU sees it. Code points assigned after 15.0
// stay unknown to ICU, and so disallowed.
struct Uts46Update {
    char32_t first, last;   // a range of code points
    char32_t mapped_first;  // mapping of `first` (the range maps in step); 0: ignored
};
constexpr Uts46Update kUts46Updates[] = {
    {0x04C0, 0x04C0, 0x04CF},     // CYRILLIC LETTER PALOCHKA
    {0x10A0, 0x10C5, 0x2D00},     // GEORGIAN CAPITAL LETTER AN..HOE
    {0x115F, 0x1160, 0},          // HANGUL CHOSEONG FILLER, JUNGSEONG FILLER
    {0x17B4, 0x17B5, 0},          // KHMER VOWEL INHERENT AQ, AA
    {0x180E, 0x180E, 0},          // MONGOLIAN VOWEL SEPARATOR
    {0x1E9E, 0x1E9E, 0x00DF},     // LATIN CAPITAL LETTER SHARP S
    {0x2061, 0x2063, 0},          // FUNCTION APPLICATION..INVISIBLE SEPARATOR
    {0x206A, 0x206F, 0},          // deprecated format characters
    {0x2132, 0x2132, 0x214E},     // TURNED CAPITAL F
    {0x2183, 0x2183, 0x2184},     // ROMAN NUMERAL REVERSED ONE HUNDRED
    {0x3164, 0x3164, 0},          // HANGUL FILLER
    {0xFFA0, 0xFFA0, 0},          // HALFWIDTH HANGUL FILLER
    {0x1D173, 0x1D17A, 0},        // MUSICAL SYMBOL BEGIN BEAM..END PHRASE
    {0x2F868, 0x2F868, 0x36FC},   // CJK COMPATIBILITY IDEOGRAPH-2F868
    {0x2F874, 0x2F874, 0x5F53},   // CJK COMPATIBILITY IDEOGRAPH-2F874
    {0x2F91F, 0x2F91F, 0x243AB},  // CJK COMPATIBILITY IDEOGRAPH-2F91F
    {0x2F95F, 0x2F95F, 0x7AEE},   // CJK COMPATIBILITY IDEOGRAPH-2F95F
    {0x2F9BF, 0x2F9BF, 0x45D7},   // CJK COMPATIBILITY IDEOGRAPH-2F9BF
};

const Uts46Update* find_update(char32_t cp) {
    for (const auto& update : kUts46Updates)
        if (cp >= update.first && cp <= update.last) return &update;
    return nullptr;
}

// Applies kUts46Updates to well-formed UTF-8; returns false, writing nothing, when no
// code point needs it.
bool apply_uts46_updates(std::string_view domain, std::string& out) {
    bool changed = false;
    for (std::size_t i = 0; i < domain.size();) {
        const auto b0 = static_cast<unsigned char>(domain[i]);
        const std::size_t length = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? b0 : b0 & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < domain.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(domain[i + k]) & 0x3F);
        const Uts46Update* update = length > 1 ? find_update(cp) : nullptr;
        if (update != nullptr && !changed) {
            out.assign(domain.substr(0, i));
            changed = true;
        }
        if (update != nullptr) {
            if (update->mapped_first != 0)
                utf8::append(out, update->mapped_first + (cp - update->first));
        } else if (changed) {
            out.append(domain.substr(i, length));
        }
        i += length;
    }
    return changed;
}

// An ASCII domain is only lower-cased: its "xn--" labels stay as written, valid
// Punycode or not, as the web-platform-tests expect ("xn--a" stays "xn--a"). Only a
// domain with a non-ASCII code point goes through UTS #46, which then checks every
// label, "xn--" ones included ("xn--a.\u00DF" fails).
bool is_ascii(std::string_view domain) {
    for (char c : domain)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::expected<void, Failure> domain_to_ascii(std::string_view domain, std::string& out) {
    const std::size_t start = out.size();
    // 1-2. UTS #46 ToASCII, or its ASCII shortcut.
    if (is_ascii(domain)) {
        out.resize(start + domain.size());
        for (std::size_t i = 0; i < domain.size(); ++i) out[start + i] = ascii_lower(domain[i]);
    } else {
        thread_local std::string updated;
        if (apply_uts46_updates(domain, updated)) domain = updated;
        const UIDNA* idna = uts46();
        if (idna == nullptr) return std::unexpected("IDNA processing is unavailable");
        if (domain.size() > (std::size_t{1} << 24)) return std::unexpected("domain is too long");
        // The ASCII form rarely grows much beyond the input; retry once with the
        // size ICU reports when it does.
        std::size_t capacity = domain.size() * 2 + 64;
        for (int attempt = 0; attempt < 2; ++attempt) {
            out.resize(start + capacity);
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            const int32_t length = uidna_nameToASCII_UTF8(
                idna, domain.data(), static_cast<int32_t>(domain.size()), out.data() + start,
                static_cast<int32_t>(capacity), &info, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                capacity = static_cast<std::size_t>(length);
                continue;
            }
            if (U_FAILURE(status)) {
                out.resize(start);
                return std::unexpected("domain could not be converted to ASCII");
            }
            out.resize(start + static_cast<std::size_t>(length));
            if ((info.errors & ~kIgnoredErrors) != 0)
                return std::unexpected("domain is not valid under IDNA (UTS #46)");
            break;
        }
    }
    const std::string_view result = std::string_view(out).substr(start);
    // 3.1. The empty result is a failure.
    if (result.empty()) return std::unexpected("empty host");
    // 3.2. No forbidden domain code point.
    for (char c : result)
        if (is_forbidden_domain_code_point(c))
            return std::unexpected("host contains a forbidden domain code point");
    return {};
}

}  // namespace tallowick::url::detail
