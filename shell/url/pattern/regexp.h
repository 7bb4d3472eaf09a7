#pragma once
// The regular expressions that URL Pattern components compile to: ECMAScript syntax
// with the "v" flag (https://tc39.es/ecma262/#sec-regexp-regular-expression-objects),
// optionally with "i". Matching is a bounded backtracking machine over UTF-8; it never
// throws and never recurses on the input's length. A match either decides (match or
// no match) or gives up, distinctly, when it reaches its step or memory bound.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

#include "url.h"

namespace tallowick::url::pattern {

struct RegexpProgram;

enum class RegexpMatch : std::uint8_t { no_match, match };

// Why exec() stopped before it could decide.
struct RegexpGaveUp {
    enum class Bound : std::uint8_t {
        steps,   // the step budget ran out (catastrophic backtracking)
        memory,  // the backtracking state would have grown past the memory bound
    };
    Bound bound = Bound::steps;
    std::uint64_t steps = 0;  // steps taken when it stopped
    std::size_t bytes = 0;    // scratch memory the match held, or would have needed
};

using RegexpResult = std::expected<RegexpMatch, RegexpGaveUp>;

// The most one exec() may spend.
struct RegexpLimits {
    std::uint64_t max_steps = 0;
    std::size_t max_bytes = 0;
    // Memoise failed branch points (see regexp_matcher.cpp). Off only to compare
    // against plain backtracking, which gives the same answers, more slowly.
    bool memoise = true;

    // A fixed allowance plus a per-byte one, so that any linear-time match of a long
    // input still completes, while a pathological one stops within about a second and
    // a few tens of megabytes.
    [[nodiscard]] static constexpr RegexpLimits for_input(std::size_t input_size) noexcept {
        return {1'000'000 + 100 * static_cast<std::uint64_t>(input_size),
                (std::size_t{16} << 20) + 32 * input_size, true};
    }
};

class Regexp {
public:
    // Compiles `source` with the "v" flag, plus "i" when `ignore_case`.
    [[nodiscard]] static std::expected<Regexp, ParseError> compile(std::string_view source,
                                                                   bool ignore_case);

    // The number of capturing groups, not counting the whole match.
    [[nodiscard]] std::size_t capture_count() const noexcept;

    // RegExpBuiltinExec with lastIndex 0. On a match, `captures` (when it has
    // 2 * (capture_count() + 1) entries) receives each group's [start, end) byte
    // offsets, -1 for a group that did not participate.
    [[nodiscard]] RegexpResult exec(std::string_view input,
                                    std::span<std::int32_t> captures = {}) const noexcept;
    [[nodiscard]] RegexpResult exec(std::string_view input, std::span<std::int32_t> captures,
                                    const RegexpLimits& limits) const noexcept;

    // Scratch memory is kept per thread between matches, so that a warm match allocates
    // nothing; after a match, whatever is beyond this size is released.
    static constexpr std::size_t kept_scratch_bytes = 64 * 1024;
    // The scratch memory the calling thread holds now.
    [[nodiscard]] static std::size_t thread_scratch_bytes() noexcept;

private:
    std::shared_ptr<const RegexpProgram> program_;
};

}  // namespace tallowick::url::pattern
