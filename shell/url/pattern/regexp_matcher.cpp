// The backtracking matcher for programs built by regexp_parser.cpp. Backtracking state
// lives on an explicit stack (branch points and undo records), so the machine recurses
// only into lookarounds, whose nesting the parser bounds. Scratch memory is kept per
// thread and reused, so a match allocates nothing once it has warmed up.

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "regexp.h"
#include "regexp_program.h"
#include "utf8.h"

namespace tallowick::url::pattern {
namespace {

constexpr std::int32_t unset = -1;

bool is_line_terminator(char32_t c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }

char32_t fold(char32_t c) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// https://tc39.es/ecma262/#sec-iswordchar (with "u" and "i", U+017F and U+212A fold
// into word characters).
bool is_word_character(char32_t c, bool ignore_case) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
        c == U'_')
        return true;
    return ignore_case && (c == 0x017F || c == 0x212A);
}

struct Frame {
    enum Kind : std::int32_t { branch, restore_capture, restore_mark };
    Kind kind;
    std::int32_t a;  // branch: pc; restore: index
    std::int32_t b;  // branch: position; restore: old value
};

class Machine {
public:
    Machine(const RegexpProgram& program, std::string_view input,
            std::vector<std::int32_t>& captures, std::vector<std::int32_t>& marks,
            std::vector<Frame>& stack)
        : program_(program), input_(input), captures_(captures), marks_(marks), stack_(stack) {}

    // Runs from `pc` at `position`; on success the stack keeps the frames pushed since
    // entry (the caller decides what to keep), on failure it is back to its entry size.
    bool run(std::int32_t pc, std::int32_t position);

    bool exhausted() const { return steps_ > budget_; }

private:
    bool consume(const RegexpInst& inst, std::int32_t& position, char32_t& c) const {
        auto at = static_cast<std::size_t>(position);
        if (inst.flags & RegexpInstFlag::backward) {
            if (at == 0) return false;
            c = decode_previous(input_, at);
        } else {
            if (at >= input_.size()) return false;
            c = decode_next(input_, at);
        }
        position = static_cast<std::int32_t>(at);
        return true;
    }

    bool at_word_boundary(std::int32_t position) const {
        auto before = static_cast<std::size_t>(position), after = before;
        const bool word_before =
            before > 0 && is_word_character(decode_previous(input_, before), program_.ignore_case);
        const bool word_after = after < input_.size() &&
                                is_word_character(decode_next(input_, after), program_.ignore_case);
        return word_before != word_after;
    }

    bool backreference(const RegexpInst& inst, std::int32_t& position) const {
        const std::int32_t start = captures_[static_cast<std::size_t>(2 * inst.x)];
        const std::int32_t end = captures_[static_cast<std::size_t>(2 * inst.x + 1)];
        if (start == unset || end == unset) return true;
        const std::string_view text =
            input_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        const bool ignore_case = inst.flags & RegexpInstFlag::ignore_case;
        if (inst.flags & RegexpInstFlag::backward) {
            std::size_t i = text.size(), at = static_cast<std::size_t>(position);
            while (i > 0) {
                if (at == 0) return false;
                const char32_t expected = decode_previous(text, i);
                const char32_t actual = decode_previous(input_, at);
                if (ignore_case ? fold(expected) != fold(actual) : expected != actual) return false;
            }
            position = static_cast<std::int32_t>(at);
            return true;
        }
        std::size_t i = 0, at = static_cast<std::size_t>(position);
        while (i < text.size()) {
            if (at >= input_.size()) return false;
            const char32_t expected = decode_next(text, i);
            const char32_t actual = decode_next(input_, at);
            if (ignore_case ? fold(expected) != fold(actual) : expected != actual) return false;
        }
        position = static_cast<std::int32_t>(at);
        return true;
    }

    void set_capture(std::int32_t slot, std::int32_t value) {
        auto& target = captures_[static_cast<std::size_t>(slot)];
        stack_.push_back({Frame::restore_capture, slot, target});
        target = value;
    }

    void undo(const Frame& frame) {
        if (frame.kind == Frame::restore_capture)
            captures_[static_cast<std::size_t>(frame.a)] = frame.b;
        else if (frame.kind == Frame::restore_mark)
            marks_[static_cast<std::size_t>(frame.a)] = frame.b;
    }

    void unwind_to(std::size_t size) {
        while (stack_.size() > size) {
            undo(stack_.back());
            stack_.pop_back();
        }
    }

    // Keeps the undo records above `size` (a successful positive lookaround is atomic:
    // its branch points go, its capture changes stay undoable).
    void drop_branches_above(std::size_t size) {
        auto first = stack_.begin() + static_cast<std::ptrdiff_t>(size);
        stack_.erase(std::remove_if(first, stack_.end(),
                                    [](const Frame& f) { return f.kind == Frame::branch; }),
                     stack_.end());
    }

    const RegexpProgram& program_;
    std::string_view input_;
    std::vector<std::int32_t>& captures_;
    std::vector<std::int32_t>& marks_;
    std::vector<Frame>& stack_;
    std::uint64_t steps_ = 0;
    std::uint64_t budget_ = Regexp::step_budget(input_.size());
};

bool Machine::run(std::int32_t pc, std::int32_t position) {
    const std::size_t base = stack_.size();
    while (true) {
        bool ok = true;
        if (++steps_ > budget_) {
            unwind_to(base);
            return false;
        }
        const RegexpInst& inst = program_.code[static_cast<std::size_t>(pc)];
        switch (inst.op) {
            case RegexpOp::match:
                return true;
            case RegexpOp::character: {
                char32_t c = 0;
                ok = consume(inst, position, c) && c == inst.c;
                ++pc;
                break;
            }
            case RegexpOp::character_folded: {
                char32_t c = 0;
                ok = consume(inst, position, c) && fold(c) == inst.c;
                ++pc;
                break;
            }
            case RegexpOp::character_class: {
                char32_t c = 0;
                ok = consume(inst, position, c) &&
                     program_.classes[static_cast<std::size_t>(inst.x)].contains(
                         static_cast<UChar32>(c));
                ++pc;
                break;
            }
            case RegexpOp::any: {
                char32_t c = 0;
                ok = consume(inst, position, c) && !is_line_terminator(c);
                ++pc;
                break;
            }
            case RegexpOp::split:
                stack_.push_back({Frame::branch, inst.y, position});
                pc = inst.x;
                break;
            case RegexpOp::jump:
                pc = inst.x;
                break;
            case RegexpOp::save:
                set_capture(inst.x, position);
                ++pc;
                break;
            case RegexpOp::reset_captures:
                for (std::int32_t slot = inst.x; slot < inst.y; ++slot) {
                    if (captures_[static_cast<std::size_t>(slot)] != unset)
                        set_capture(slot, unset);
                }
                ++pc;
                break;
            case RegexpOp::set_mark: {
                auto& mark = marks_[static_cast<std::size_t>(inst.x)];
                stack_.push_back({Frame::restore_mark, inst.x, mark});
                mark = position;
                ++pc;
                break;
            }
            case RegexpOp::check_progress:
                ok = marks_[static_cast<std::size_t>(inst.x)] != position;
                ++pc;
                break;
            case RegexpOp::assert_begin:
                ok = position == 0;
                ++pc;
                break;
            case RegexpOp::assert_end:
                ok = static_cast<std::size_t>(position) == input_.size();
                ++pc;
                break;
            case RegexpOp::word_boundary:
                ok = at_word_boundary(position);
                ++pc;
                break;
            case RegexpOp::not_word_boundary:
                ok = !at_word_boundary(position);
                ++pc;
                break;
            case RegexpOp::backreference:
                ok = backreference(inst, position);
                ++pc;
                break;
            case RegexpOp::look: {
                const std::size_t mark = stack_.size();
                const bool matched = run(pc + 1, position);
                if (exhausted()) {
                    unwind_to(base);
                    return false;
                }
                if (inst.flags & RegexpInstFlag::negate) {
                    if (matched) unwind_to(mark);
                    ok = !matched;
                } else {
                    if (matched) drop_branches_above(mark);
                    ok = matched;
                }
                pc = inst.y;
                break;
            }
        }
        if (ok) continue;
        // Backtrack to the latest branch point, undoing changes on the way.
        bool resumed = false;
        while (stack_.size() > base) {
            const Frame frame = stack_.back();
            stack_.pop_back();
            if (frame.kind == Frame::branch) {
                pc = frame.a;
                position = frame.b;
                resumed = true;
                break;
            }
            undo(frame);
        }
        if (!resumed) return false;
    }
}

struct Scratch {
    std::vector<std::int32_t> captures;
    std::vector<std::int32_t> marks;
    std::vector<Frame> stack;
};

}  // namespace

RegexpMatch Regexp::exec(std::string_view input, std::span<std::int32_t> captures) const noexcept {
    if (!program_ || input.size() > static_cast<std::size_t>(INT32_MAX / 2))
        return RegexpMatch::no_match;
    try {
        thread_local Scratch scratch;
        const RegexpProgram& program = *program_;
        scratch.captures.assign(2 * (program.capture_count + 1), unset);
        scratch.marks.assign(program.mark_count, unset);
        scratch.stack.clear();
        // RegExpBuiltinExec without "g" or "y": try each start position in turn.
        Machine machine(program, input, scratch.captures, scratch.marks, scratch.stack);
        std::size_t start = 0;
        while (true) {
            const bool matched = machine.run(0, static_cast<std::int32_t>(start));
            if (machine.exhausted()) return RegexpMatch::budget_exhausted;
            if (matched) {
                if (captures.size() >= scratch.captures.size())
                    std::copy(scratch.captures.begin(), scratch.captures.end(), captures.begin());
                scratch.stack.clear();
                return RegexpMatch::match;
            }
            // Every generated expression starts with "^": no later start can match.
            if (program.code.size() > 1 && program.code[1].op == RegexpOp::assert_begin)
                return RegexpMatch::no_match;
            if (start >= input.size()) return RegexpMatch::no_match;
            decode_next(input, start);
        }
    } catch (...) {
        // Out of memory for the backtracking stack: report no match rather than throw.
        return RegexpMatch::no_match;
    }
}

}  // namespace tallowick::url::pattern
