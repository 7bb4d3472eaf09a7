// Z85: decoding never fails on its own output, and what decodes encodes back to itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "z85.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowick;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto decoded = z85::decode(text)) {
        const auto again = z85::encode(*decoded);
        if (!again || *again != text) std::abort();
    }
    const std::size_t whole = size - size % 4;
    const auto encoded = z85::encode(std::span<const std::uint8_t>(data, whole));
    if (!encoded) std::abort();
    const auto back = z85::decode(*encoded);
    if (!back || !std::equal(back->begin(), back->end(), data, data + whole)) std::abort();
    return 0;
}
