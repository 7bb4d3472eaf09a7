// The memory of one pathological match: (?:(?:b??){50}a)* over 1 MiB of "a" (or the
// size given as the argument) leaves fifty branch points per character. Run it under
// `/usr/bin/time -v` for the peak ("Maximum resident set size"); it prints the outcome
// and the heap the matcher still holds once the match has returned.

#include <malloc.h>

#include <cstdio>
#include <string>

#include "regexp.h"

namespace {

// Bytes the allocator has handed out, large (mmap) blocks included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tallowick::url::pattern;
    const std::size_t size = argc > 1 ? std::stoul(argv[1]) : std::size_t{1} << 20;
    const std::string input(size, 'a');
    auto regexp = Regexp::compile("(?:(?:b?\?){50}a)*", false);
    if (!regexp) return 1;
    const std::size_t heap_before = heap_in_use();
    const RegexpResult result = regexp->exec(input);
    const std::size_t heap_after = heap_in_use();
    if (result) {
        std::printf("decided: %s\n", *result == RegexpMatch::match ? "match" : "no match");
    } else {
        std::printf("gave up (%s) after %llu steps at %zu bytes\n",
                    result.error().bound == RegexpGaveUp::Bound::memory ? "memory" : "steps",
                    static_cast<unsigned long long>(result.error().steps), result.error().bytes);
    }
    std::printf("heap held after the match: %zu bytes (thread scratch %zu bytes)\n",
                heap_after - heap_before, Regexp::thread_scratch_bytes());
    return 0;
}
