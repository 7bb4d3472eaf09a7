// The regular-expression engine: compile any source ("v" flag, plus "i" when the first
// byte is odd) and run it on the second line with small budgets, memoised and not.
// Checks: the captures are ordered offsets inside the input, group 0 is set on a match,
// and when both runs decide they give the same answer and captures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "regexp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowick::url::pattern;
    if (size < 1) return 0;
    const bool ignore_case = data[0] & 1;
    const auto fields = tallowick::fuzz::split_fields(data + 1, size - 1, 2);
    const auto regexp = Regexp::compile(fields[0], ignore_case);
    if (!regexp) return 0;
    const std::string_view subject = fields.size() > 1 ? fields[1] : std::string_view();

    RegexpLimits memoised{200'000, 8u << 20, true};
    RegexpLimits plain = memoised;
    plain.memoise = false;
    std::vector<std::int32_t> with(2 * (regexp->capture_count() + 1), -2);
    std::vector<std::int32_t> without(with.size(), -2);
    const RegexpResult a = regexp->exec(subject, with, memoised);
    const RegexpResult b = regexp->exec(subject, without, plain);
    TALLOWICK_FUZZ_CHECK(Regexp::thread_scratch_bytes() <= Regexp::kept_scratch_bytes,
                         "scratch kept after a match: %zu bytes", Regexp::thread_scratch_bytes());
    if (a && *a == RegexpMatch::match) {
        TALLOWICK_FUZZ_CHECK(with[0] >= 0 && with[1] >= with[0], "group 0 unset on a match");
        for (std::size_t k = 0; k < with.size(); k += 2) {
            const std::int32_t start = with[k], end = with[k + 1];
            TALLOWICK_FUZZ_CHECK(
                (start == -1 && end == -1) ||
                    (start >= 0 && start <= end && static_cast<std::size_t>(end) <= subject.size()),
                "group %zu is [%d, %d) in %zu bytes", k / 2, start, end, subject.size());
        }
    }
    if (a && b) {
        TALLOWICK_FUZZ_CHECK(*a == *b, "memoised and plain matching disagree");
        if (*a == RegexpMatch::match)
            TALLOWICK_FUZZ_CHECK(with == without, "memoised and plain captures differ");
    }
    return 0;
}
