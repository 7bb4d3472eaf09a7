#pragma once
// Internal representation shared by the regular-expression compiler and matcher.

#include <unicode/uniset.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallowick::url::pattern {

enum class RegexpOp : std::uint8_t {
    character,         // c: one code point
    character_folded,  // c: one code point compared after simple case folding
    character_class,   // x: index into classes
    string_class,      // x: index into string_classes (a class that holds strings)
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

// A "v" flag class that holds strings (\q{...}, properties of strings): it matches the
// longest of its strings that fits, then a single code point, then the empty string.
struct RegexpStringClass {
    icu::UnicodeSet singles;  // frozen; closed over case under "i"
    // The strings of two or more code points (simply case-folded under "i"), sorted by
    // first code point and then by length, shortest first; `backward` the same by last
    // code point, for lookbehinds.
    std::vector<std::u32string> forward;
    std::vector<std::u32string> backward;
    bool has_empty = false;
};

struct RegexpProgram {
    std::vector<RegexpInst> code;
    std::vector<icu::UnicodeSet> classes;  // frozen
    std::vector<RegexpStringClass> string_classes;
    std::size_t capture_count = 0;  // without group 0
    std::size_t mark_count = 0;
    bool ignore_case = false;
    // Memoisation of failed branch points: memo_slots[pc] numbers each "split" outside
    // lookarounds (-1 elsewhere). Only programs without backreferences use it.
    std::vector<std::int32_t> memo_slots;
    std::size_t memo_slot_count = 0;
    bool has_backreferences = false;
};

}  // namespace tallowick::url::pattern
