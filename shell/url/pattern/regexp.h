#pragma once
// The regular expressions that URL Pattern components compile to: ECMAScript syntax
// with the "v" flag (https://tc39.es/ecma262/#sec-regexp-regular-expression-objects),
// optionally with "i". Matching is a bounded backtracking machine over UTF-8; it never
// throws and never recurses on the input's length.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

#include "url.h"

namespace tallowick::url::pattern {

struct RegexpProgram;

enum class RegexpMatch : std::uint8_t {
    no_match,
    match,
    // The step budget ran out (catastrophic backtracking): treated as no match by callers,
    // so a pathological pattern can slow a check down but never stall it.
    budget_exhausted,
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
    [[nodiscard]] RegexpMatch exec(std::string_view input,
                                   std::span<std::int32_t> captures = {}) const noexcept;

    // The most steps one exec() may take before giving up: a fixed allowance plus a
    // per-byte one, so that any linear-time match of a long input still completes.
    [[nodiscard]] static constexpr std::uint64_t step_budget(std::size_t input_size) noexcept {
        return 1'000'000 + 100 * static_cast<std::uint64_t>(input_size);
    }

private:
    std::shared_ptr<const RegexpProgram> program_;
};

}  // namespace tallowick::url::pattern
