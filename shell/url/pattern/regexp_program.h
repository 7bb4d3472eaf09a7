#pragma once
// Internal representation shared by the regular-expression compiler and matcher.

#include <unicode/uniset.h>

#include <cstdint>
#include <vector>

namespace tallowick::url::pattern {

enum class RegexpOp : std::uint8_t {
    character,         // c: one code point
    character_folded,  // c: one code point compared after simple case folding
    character_class,   // x: index into classes
    any,               // "." without the "s" flag: anything but a line terminator
    split,             // try x first, then y
    jump,              // x
    save,              // captures[x] = position
    reset_captures,    // captures[x, y) = unset (start of a quantified iteration)
    set_mark,          // marks[x] = position
    check_progress,    // fail when position == marks[x] (an empty iteration)
    assert_begin,
    assert_end,
    word_boundary,
    not_word_boundary,
    backreference,  // x: group number
    look,           // sub-program at pc + 1, continue at y
    match,
};

enum RegexpInstFlag : std::uint8_t {
    backward = 1,     // consume to the left (inside a lookbehind)
    negate = 2,       // negative lookaround
    ignore_case = 4,  // backreference compared after case folding
};

struct RegexpInst {
    RegexpOp op = RegexpOp::match;
    std::uint8_t flags = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    char32_t c = 0;
};

struct RegexpProgram {
    std::vector<RegexpInst> code;
    std::vector<icu::UnicodeSet> classes;  // frozen
    std::size_t capture_count = 0;         // without group 0
    std::size_t mark_count = 0;
    bool ignore_case = false;
};

}  // namespace tallowick::url::pattern
