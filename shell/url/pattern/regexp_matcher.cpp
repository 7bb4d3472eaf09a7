// The backtracking matcher for programs built by regexp_parser.cpp. Backtracking state
// lives on an explicit stack (branch points and undo records), so the machine recurses
// only into lookarounds, whose nesting the parser bounds.
//
// Bounds: every match has a step budget and a memory budget (RegexpLimits); reaching
// either stops the match with RegexpGaveUp, never with a guess. Scratch memory is kept
// per thread and reused, so a warm match allocates nothing; what grows beyond
// Regexp::kept_scratch_bytes is released when the match ends.
//
// Memoisation: in a program without backreferences, whether the rest of the match
// succeeds from a branch point depends only on the branch point, the position and
// which quantifier iterations began at this very position (the empty-iteration check
// compares with those). So once such a branch point has been entered at a position
// where no iteration mark equals the position, entering it there again can only fail
// as before: the matcher records these in a bit set and skips the repeats. This makes
// nested quantifiers such as (?:a+)+c polynomial instead of exponential. The bit set
// is only made once a match has run a while, and only when it fits in the memory
// budget; branch points inside lookarounds are not memoised (a lookaround that
// succeeded discards its alternatives).

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

#include "regexp.h"
#include "regexp_program.h"
#include "utf8.h"

namespace tallowick::url::pattern {
namespace {

constexpr std::int32_t unset = -1;
// Steps a match runs before it makes the memoisation bit set: the cheap matches that
// are nearly all of them never pay for it.
constexpr std::uint64_t memoise_after_steps = 20'000;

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

struct Scratch {
    std::vector<std::int32_t> captures;
    std::vector<std::int32_t> marks;
    std::vector<Frame> stack;
    std::vector<std::uint64_t> visited;  // the memoisation bit set

    [[nodiscard]] std::size_t bytes() const noexcept {
        return captures.capacity() * sizeof(std::int32_t) +
               marks.capacity() * sizeof(std::int32_t) + stack.capacity() * sizeof(Frame) +
               visited.capacity() * sizeof(std::uint64_t);
    }

    // Keeps at most Regexp::kept_scratch_bytes for the next match.
    void trim() noexcept {
        auto release_if_large = [](auto& vector) {
            using Value = typename std::remove_reference_t<decltype(vector)>::value_type;
            if (vector.capacity() * sizeof(Value) > Regexp::kept_scratch_bytes / 4)
                std::remove_reference_t<decltype(vector)>().swap(vector);
        };
        release_if_large(captures);
        release_if_large(marks);
        release_if_large(stack);
        release_if_large(visited);
    }
};

thread_local Scratch scratch;

class Machine {
public:
    Machine(const RegexpProgram& program, std::string_view input, const RegexpLimits& limits)
        : program_(program),
          input_(input),
          limits_(limits),
          captures_(scratch.captures),
          marks_(scratch.marks),
          stack_(scratch.stack),
          visited_(scratch.visited) {}

    // Runs from `pc` at `position`; on success the stack keeps the frames pushed since
    // entry (the caller decides what to keep), on failure it is back to its entry size.
    // `depth` is 0 for the main program and grows inside lookarounds.
    bool run(std::int32_t pc, std::int32_t position, int depth);

    [[nodiscard]] bool stopped() const { return gave_up_.has_value(); }
    [[nodiscard]] const RegexpGaveUp& gave_up() const { return *gave_up_; }
    [[nodiscard]] std::uint64_t steps() const { return steps_; }

    // Called when an allocation threw: the memory bound in effect.
    void stop_for_memory() { stop(RegexpGaveUp::Bound::memory, scratch.bytes()); }

private:
    void stop(RegexpGaveUp::Bound bound, std::size_t bytes) {
        if (!gave_up_) gave_up_ = RegexpGaveUp{bound, steps_, bytes};
    }

    // Makes room for one more frame within the memory budget; false (and stopped) when
    // there is none.
    bool reserve_frame() {
        if (stack_.size() < stack_.capacity()) return true;
        const std::size_t current = stack_.capacity();
        const std::size_t others = scratch.bytes() - current * sizeof(Frame);
        const std::size_t room =
            limits_.max_bytes > others ? (limits_.max_bytes - others) / sizeof(Frame) : 0;
        const std::size_t wanted = std::min(std::max<std::size_t>(2 * current, 256), room);
        if (wanted <= current) {
            stop(RegexpGaveUp::Bound::memory, others + (current + 1) * sizeof(Frame));
            return false;
        }
        stack_.reserve(wanted);
        return true;
    }

    bool push(Frame frame) {
        if (!reserve_frame()) return false;
        stack_.push_back(frame);
        return true;
    }

    bool consume(const RegexpInst& inst, std::int32_t& position, char32_t& c) const {
        auto at = static_cast<std::size_t>(position);
        if (inst.flags & RegexpInstFlag::backward) {
            if (at == 0) return false;
            c = utf8::decode_previous(input_, at);
        } else {
            if (at >= input_.size()) return false;
            c = utf8::decode_next(input_, at);
        }
        position = static_cast<std::int32_t>(at);
        return true;
    }

    bool at_word_boundary(std::int32_t position) const {
        auto before = static_cast<std::size_t>(position), after = before;
        const bool word_before =
            before > 0 &&
            is_word_character(utf8::decode_previous(input_, before), program_.ignore_case);
        const bool word_after =
            after < input_.size() &&
            is_word_character(utf8::decode_next(input_, after), program_.ignore_case);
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
                const char32_t expected = utf8::decode_previous(text, i);
                const char32_t actual = utf8::decode_previous(input_, at);
                if (ignore_case ? fold(expected) != fold(actual) : expected != actual) return false;
            }
            position = static_cast<std::int32_t>(at);
            return true;
        }
        std::size_t i = 0, at = static_cast<std::size_t>(position);
        while (i < text.size()) {
            if (at >= input_.size()) return false;
            const char32_t expected = utf8::decode_next(text, i);
            const char32_t actual = utf8::decode_next(input_, at);
            if (ignore_case ? fold(expected) != fold(actual) : expected != actual) return false;
        }
        position = static_cast<std::int32_t>(at);
        return true;
    }

    // Pushes a branch point (pc + 1, end) for every way the string class matches at
    // `position`, lowest priority first: the empty string, a single code point, then
    // the strings from shortest to longest. The caller resumes at the top one.
    bool push_string_class_ends(const RegexpInst& inst, std::int32_t pc, std::int32_t position) {
        const RegexpStringClass& cls = program_.string_classes[static_cast<std::size_t>(inst.x)];
        const bool backward = inst.flags & RegexpInstFlag::backward;
        const auto at = static_cast<std::size_t>(position);
        if (cls.has_empty && !push({Frame::branch, pc + 1, position})) return false;
        if (backward ? at == 0 : at >= input_.size()) return true;
        std::size_t next = at;
        const char32_t c =
            backward ? utf8::decode_previous(input_, next) : utf8::decode_next(input_, next);
        if (cls.singles.contains(static_cast<UChar32>(c)) &&
            !push({Frame::branch, pc + 1, static_cast<std::int32_t>(next)}))
            return false;
        const char32_t key = program_.ignore_case ? fold(c) : c;
        const std::vector<std::u32string>& strings = backward ? cls.backward : cls.forward;
        auto [first, last] = std::ranges::equal_range(
            strings, key, {},
            [backward](const std::u32string& s) { return backward ? s.back() : s.front(); });
        for (auto it = first; it != last; ++it) {
            ++steps_;
            std::size_t i = at;
            bool same = true;
            for (std::size_t k = 0; k < it->size() && same; ++k) {
                const char32_t expected = backward ? (*it)[it->size() - 1 - k] : (*it)[k];
                if (backward ? i == 0 : i >= input_.size()) {
                    same = false;
                    break;
                }
                char32_t actual =
                    backward ? utf8::decode_previous(input_, i) : utf8::decode_next(input_, i);
                if (program_.ignore_case) actual = fold(actual);
                same = actual == expected;
            }
            if (same && !push({Frame::branch, pc + 1, static_cast<std::int32_t>(i)})) return false;
        }
        return true;
    }

    bool set_capture(std::int32_t slot, std::int32_t value) {
        auto& target = captures_[static_cast<std::size_t>(slot)];
        if (!push({Frame::restore_capture, slot, target})) return false;
        target = value;
        return true;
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

    // Makes the memoisation bit set once the match has run a while, if the program can
    // use it and it fits in the memory budget.
    void maybe_start_memoising() {
        memo_checked_ = true;
        if (!limits_.memoise || program_.has_backreferences || program_.memo_slot_count == 0)
            return;
        const std::size_t positions = input_.size() + 1;
        const std::size_t bits = program_.memo_slot_count * positions;
        if (bits / positions != program_.memo_slot_count) return;  // overflow
        const std::size_t words = (bits + 63) / 64;
        const std::size_t bytes = words * sizeof(std::uint64_t);
        const std::size_t others = scratch.bytes() - visited_.capacity() * sizeof(std::uint64_t);
        if (others > limits_.max_bytes || bytes > limits_.max_bytes - others) return;
        try {
            visited_.assign(words, 0);
            memoising_ = true;
        } catch (...) {
            // Without the bit set the match goes on as plain backtracking.
        }
    }

    // True when (split at pc, position) was entered before under the same conditions,
    // so that entering it again can only fail; otherwise records it.
    bool seen_before(std::int32_t pc, std::int32_t position) {
        const std::int32_t slot = program_.memo_slots[static_cast<std::size_t>(pc)];
        if (slot < 0) return false;
        // An iteration that began here makes the rest depend on more than (pc, position).
        if (std::ranges::find(marks_, position) != marks_.end()) return false;
        const std::size_t bit = static_cast<std::size_t>(slot) * (input_.size() + 1) +
                                static_cast<std::size_t>(position);
        std::uint64_t& word = visited_[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        if (word & mask) return true;
        word |= mask;
        return false;
    }

    const RegexpProgram& program_;
    std::string_view input_;
    const RegexpLimits& limits_;
    std::vector<std::int32_t>& captures_;
    std::vector<std::int32_t>& marks_;
    std::vector<Frame>& stack_;
    std::vector<std::uint64_t>& visited_;
    std::uint64_t steps_ = 0;
    bool memo_checked_ = false;
    bool memoising_ = false;
    std::optional<RegexpGaveUp> gave_up_;
};

bool Machine::run(std::int32_t pc, std::int32_t position, int depth) {
    const std::size_t base = stack_.size();
    while (true) {
        bool ok = true;
        if (++steps_ > limits_.max_steps) stop(RegexpGaveUp::Bound::steps, scratch.bytes());
        if (stopped()) {
            unwind_to(base);
            return false;
        }
        if (!memo_checked_ && steps_ > memoise_after_steps) maybe_start_memoising();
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
            case RegexpOp::string_class:
                // The alternatives become branch points; the backtrack below resumes at
                // the first of them (or fails when there is none).
                if (!push_string_class_ends(inst, pc, position)) continue;
                ok = false;
                break;
            case RegexpOp::any: {
                char32_t c = 0;
                ok = consume(inst, position, c) && !is_line_terminator(c);
                ++pc;
                break;
            }
            case RegexpOp::split:
                if (depth == 0 && memoising_ && seen_before(pc, position)) {
                    ok = false;
                    break;
                }
                if (!push({Frame::branch, inst.y, position})) continue;
                pc = inst.x;
                break;
            case RegexpOp::jump:
                pc = inst.x;
                break;
            case RegexpOp::save:
                if (!set_capture(inst.x, position)) continue;
                ++pc;
                break;
            case RegexpOp::reset_captures:
                for (std::int32_t slot = inst.x; slot < inst.y && !stopped(); ++slot) {
                    if (captures_[static_cast<std::size_t>(slot)] != unset)
                        (void)set_capture(slot, unset);
                }
                if (stopped()) continue;
                ++pc;
                break;
            case RegexpOp::set_mark: {
                auto& mark = marks_[static_cast<std::size_t>(inst.x)];
                if (!push({Frame::restore_mark, inst.x, mark})) continue;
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
                const bool matched = run(pc + 1, position, depth + 1);
                if (stopped()) continue;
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

}  // namespace

RegexpResult Regexp::exec(std::string_view input, std::span<std::int32_t> captures) const noexcept {
    return exec(input, captures, RegexpLimits::for_input(input.size()));
}

RegexpResult Regexp::exec(std::string_view input, std::span<std::int32_t> captures,
                          const RegexpLimits& limits) const noexcept {
    if (!program_) return RegexpMatch::no_match;
    // Positions are 32-bit: a longer input is beyond any bound.
    if (input.size() > static_cast<std::size_t>(INT32_MAX / 2))
        return std::unexpected(RegexpGaveUp{RegexpGaveUp::Bound::memory, 0, input.size()});
    const RegexpProgram& program = *program_;
    std::optional<Machine> machine;
    RegexpResult result = RegexpMatch::no_match;
    try {
        scratch.captures.assign(2 * (program.capture_count + 1), unset);
        scratch.marks.assign(program.mark_count, unset);
        scratch.stack.clear();
        machine.emplace(program, input, limits);
        // RegExpBuiltinExec without "g" or "y": try each start position in turn.
        std::size_t start = 0;
        while (true) {
            const bool matched = machine->run(0, static_cast<std::int32_t>(start), 0);
            if (machine->stopped()) {
                result = std::unexpected(machine->gave_up());
                break;
            }
            if (matched) {
                if (captures.size() >= scratch.captures.size())
                    std::copy(scratch.captures.begin(), scratch.captures.end(), captures.begin());
                result = RegexpMatch::match;
                break;
            }
            // Every generated expression starts with "^": no later start can match.
            if (program.code.size() > 1 && program.code[1].op == RegexpOp::assert_begin) break;
            if (start >= input.size()) break;
            utf8::decode_next(input, start);
        }
    } catch (...) {
        // An allocation failed: that is the memory bound too.
        if (machine) machine->stop_for_memory();
        result = std::unexpected(
            machine ? machine->gave_up()
                    : RegexpGaveUp{RegexpGaveUp::Bound::memory, 0, scratch.bytes()});
    }
    scratch.stack.clear();
    scratch.trim();
    return result;
}

std::size_t Regexp::thread_scratch_bytes() noexcept { return scratch.bytes(); }

}  // namespace tallowick::url::pattern
