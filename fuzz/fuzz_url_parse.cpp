// The WHATWG URL parser on any input, with an optional base URL: the input's first line
// is parsed against the rest when there is a second line. Every URL it gives must keep
// the record's invariants (url_invariants.h), and the fast path for already-serialised
// addresses must agree with the full state machine.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_support.h"
#include "url.h"
#include "url_invariants.h"
#include "url_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowick;
    const auto fields = fuzz::split_fields(data, size, 2);
    std::optional<url::Url> base;
    if (fields.size() == 2) {
        auto parsed_base = url::parse(fields[1]);
        if (!parsed_base) return 0;
        fuzz::check_url_record(*parsed_base);
        base = std::move(*parsed_base);
    }
    const auto parsed = url::parse(fields[0], base ? &*base : nullptr);
    if (parsed) fuzz::check_url_record(*parsed);

    // The fast path takes some inputs whole; the state machine must agree on each.
    if (!base) {
        if (const auto fast = url::detail::UrlBuilder::parse_simple(fields[0])) {
            const auto full = url::detail::parse_with_state_machine(fields[0], nullptr);
            TALLOWICK_FUZZ_CHECK(full.has_value(), "fast path accepted what the parser rejects");
            TALLOWICK_FUZZ_CHECK(full->href() == fast->href(), "fast %.*s, full %.*s",
                                 static_cast<int>(fast->href().size()), fast->href().data(),
                                 static_cast<int>(full->href().size()), full->href().data());
        }
    }
    return 0;
}
